// Starts a program as any Windows parent may: with a command line of its own
// making (Wine's quoting never gives some of them), optionally while holding
// a file open for writing, or with no standard output handle. Exits with the
// program's exit status.
//   chantab_launch [--hold FILE] [--no-output] PROGRAM LINE_FILE
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr int kUsage = 120;  // statuses the program under test never returns
constexpr int kCannotHold = 121;
constexpr int kCannotStart = 122;

// Lets the child inherit `handle`; null stays null.
HANDLE Inheritable(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  return handle;
}

}  // namespace

int main(int argc, char** argv) {
  const char* hold = nullptr;
  bool no_output = false;
  int next = 1;
  for (; next < argc; ++next) {
    std::string_view option = argv[next];
    if (option == "--hold" && next + 1 < argc) {
      hold = argv[++next];
    } else if (option == "--no-output") {
      no_output = true;
    } else {
      break;
    }
  }
  if (argc - next != 2) {
    std::fputs("usage: chantab_launch [--hold FILE] [--no-output] PROGRAM LINE_FILE\n", stderr);
    return kUsage;
  }
  std::ifstream line_file(argv[next + 1], std::ios::binary);
  std::string line{std::istreambuf_iterator<char>(line_file), std::istreambuf_iterator<char>()};

  // Held for writing, letting others read and write: the program's own open,
  // which denies writers, must then fail.
  HANDLE held = INVALID_HANDLE_VALUE;
  if (hold != nullptr) {
    held = ::CreateFileA(hold, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot hold %s: error %lu\n", hold, ::GetLastError());
      return kCannotHold;
    }
  }

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(::GetStdHandle(STD_INPUT_HANDLE));
  startup.hStdOutput = no_output ? nullptr : Inheritable(::GetStdHandle(STD_OUTPUT_HANDLE));
  startup.hStdError = Inheritable(::GetStdHandle(STD_ERROR_HANDLE));
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(argv[next], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", argv[next], ::GetLastError());
    return kCannotStart;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  if (held != INVALID_HANDLE_VALUE) {
    ::CloseHandle(held);
  }
  return static_cast<int>(status);
}
