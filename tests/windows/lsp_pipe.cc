// Talks to a language server as a Windows editor does: through anonymous
// pipes, which pass every byte on and so show what text mode would change.
// Writes the bytes of INPUT to the server's standard input, then reads its
// standard output to the end and splits it into the bodies of its
// Content-Length frames, one file each (OUT_DIR/1.json, 2.json, ...).
// Exits with the server's exit status, or kBadFraming when the output is not
// exact frames.
//   chantab_lsp_pipe PROGRAM INPUT OUT_DIR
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
constexpr int kCannotStart = 122;
constexpr int kBadFraming = 123;

struct Input {
  HANDLE pipe;
  std::string bytes;
};

// Runs on its own thread, so that a server that answers while it reads can
// never block on a full output pipe.
DWORD WINAPI WriteAll(void* argument) {
  auto* input = static_cast<Input*>(argument);
  std::string_view rest = input->bytes;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!::WriteFile(input->pipe, rest.data(), static_cast<DWORD>(rest.size()), &written,
                     nullptr)) {
      break;  // the server closed its input: its statuses tell the rest
    }
    rest.remove_prefix(written);
  }
  ::CloseHandle(input->pipe);
  return 0;
}

// Splits `output` into frame bodies written to `out_dir`; false, with the
// reason on standard error, where the bytes are no exact frame.
bool SplitFrames(std::string_view output, const std::string& out_dir) {
  int count = 0;
  while (!output.empty()) {
    std::size_t header_end = output.find("\r\n\r\n");
    if (header_end == std::string_view::npos) {
      std::fprintf(stderr, "frame %d: no header end (CR LF CR LF)\n", count + 1);
      return false;
    }
    std::string_view header = output.substr(0, header_end + 2);
    long long length = -1;
    while (!header.empty()) {
      std::size_t line_end = header.find("\r\n");
      std::string_view line = header.substr(0, line_end);
      header.remove_prefix(line_end + 2);
      constexpr std::string_view kLength = "Content-Length: ";
      if (line.substr(0, kLength.size()) == kLength) {
        std::string_view digits = line.substr(kLength.size());
        length = digits.empty() ? -1 : 0;
        for (char c : digits) {
          if (c < '0' || c > '9' || length > 100000000) {
            length = -1;
            break;
          }
          length = length * 10 + (c - '0');
        }
      } else if (line.find(": ") == std::string_view::npos || line.find('\r') != line.npos) {
        std::fprintf(stderr, "frame %d: header line is not \"Name: value\": %.*s\n", count + 1,
                     static_cast<int>(line.size()), line.data());
        return false;
      }
    }
    output.remove_prefix(header_end + 4);
    if (length < 0 || static_cast<unsigned long long>(length) > output.size()) {
      std::fprintf(stderr, "frame %d: Content-Length missing, malformed or past the end\n",
                   count + 1);
      return false;
    }
    std::ofstream body(out_dir + "\\" + std::to_string(++count) + ".json", std::ios::binary);
    body.write(output.data(), static_cast<std::streamsize>(length));
    if (!body.flush()) {
      std::fprintf(stderr, "cannot write frame %d to %s\n", count, out_dir.c_str());
      return false;
    }
    output.remove_prefix(static_cast<std::size_t>(length));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: chantab_lsp_pipe PROGRAM INPUT OUT_DIR\n", stderr);
    return kUsage;
  }
  std::ifstream input_file(argv[2], std::ios::binary);
  Input input{nullptr, {std::istreambuf_iterator<char>(input_file), {}}};

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE child_input = nullptr;
  HANDLE child_output = nullptr;
  HANDLE output_pipe = nullptr;
  if (!::CreatePipe(&child_input, &input.pipe, &inherit, 0) ||
      !::CreatePipe(&output_pipe, &child_output, &inherit, 0)) {
    std::fprintf(stderr, "cannot make pipes: error %lu\n", ::GetLastError());
    return kCannotStart;
  }
  // Our ends stay ours: an inherited copy would keep the pipes open.
  ::SetHandleInformation(input.pipe, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(output_pipe, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = child_output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetHandleInformation(startup.hStdError, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  std::string line = "chantab-inspect.exe lsp";
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(argv[1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", argv[1], ::GetLastError());
    return kCannotStart;
  }
  ::CloseHandle(child_input);
  ::CloseHandle(child_output);

  HANDLE writer = ::CreateThread(nullptr, 0, WriteAll, &input, 0, nullptr);
  if (writer == nullptr) {
    WriteAll(&input);  // the session is short: the pipe holds the replies meanwhile
  }
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(output_pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
  }
  ::CloseHandle(output_pipe);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  if (writer != nullptr) {
    ::WaitForSingleObject(writer, INFINITE);
    ::CloseHandle(writer);
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  if (!SplitFrames(output, argv[3])) {
    return kBadFraming;
  }
  return static_cast<int>(status);
}
