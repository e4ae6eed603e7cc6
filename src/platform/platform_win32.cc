// The Win32 host. Files and standard streams go straight to the system
// (CreateFile, ReadFile, WriteFile): no run-time library sits between, so no
// byte is converted and the share modes are the system's own.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/command_line.h"
#include "platform/platform.h"

namespace chantab::platform {
namespace {

ErrorMeaning MeaningOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return ErrorMeaning::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return ErrorMeaning::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ErrorMeaning::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
      return ErrorMeaning::kAccessDenied;
    default:
      return ErrorMeaning::kOther;
  }
}

// The system's wording for `code` in the ANSI code page, without the CR LF
// (and blanks) that the system ends it with; empty when it has none.
std::string SystemText(DWORD code) {
  char text[1024];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
  while (length > 0 && static_cast<unsigned char>(text[length - 1]) <= ' ') {
    --length;
  }
  return std::string(text, length);
}

void Fill(OsError* error, DWORD code) {
  if (error != nullptr) {
    *error = OsError{static_cast<int>(code), MeaningOf(code), SystemText(code)};
  }
}

// Hands `bytes` to `handle` in as few calls as the system allows.
bool WriteAll(HANDLE handle, std::string_view bytes, OsError* error) {
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    if (!::WriteFile(handle, bytes.data(), size, &written, nullptr)) {
      Fill(error, ::GetLastError());
      return false;
    }
    if (written == 0) {
      Fill(error, ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// Closes `handle`, which is no longer held afterwards, whatever the result.
bool CloseReporting(HANDLE& handle, OsError* error) {
  BOOL closed = ::CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
  if (!closed) {
    Fill(error, ::GetLastError());
    return false;
  }
  return true;
}

// A path as the wide calls take it, read in the ANSI code page as the other
// calls here read it.
std::wstring Widen(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  int size = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(length));
  return wide;
}

// False for a device (NUL, CON) or a pipe.
bool IsDiskFile(const std::wstring& path) {
  HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return true;  // the replacement will say what is wrong
  }
  bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
  ::CloseHandle(handle);
  return disk;
}

// The path of the file that `path` leads to through links; `path` when the
// system cannot tell.
std::wstring FinalPath(const std::wstring& path) {
  HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return path;
  }
  std::wstring final(MAX_PATH, L'\0');
  DWORD length =
      ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length);
    length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  ::CloseHandle(handle);
  if (length == 0 || length >= final.size()) {
    return path;
  }
  final.resize(length);
  return final;
}

// The state of the open file `handle`, or nullopt when the system will not tell.
std::optional<FileStamp> StampOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  return FileStamp{{information.dwVolumeSerialNumber,
                    join(information.nFileIndexHigh, information.nFileIndexLow)},
                   join(information.nFileSizeHigh, information.nFileSizeLow),
                   static_cast<std::int64_t>(join(information.ftLastWriteTime.dwHighDateTime,
                                                  information.ftLastWriteTime.dwLowDateTime))};
}

// Whether the file at `path` is still as `read` describes.
bool Unchanged(const std::wstring& path, const FileStamp& read) {
  HANDLE handle =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  std::optional<FileStamp> now = StampOf(handle);
  ::CloseHandle(handle);
  return now == read;
}

constexpr std::wstring_view kTemporaryMark = L".chantab-tmp-";

// The name the new files of `base` start with: as on other systems, short
// enough for any file system's longest name and recognisable as ours.
std::wstring TemporaryStem(std::wstring_view base) {
  return std::wstring(L".").append(base.substr(0, 64)).append(kTemporaryMark);
}

bool IsRunning(DWORD pid) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) {
    // Any other failure (a process of another user) may hide a running one.
    return ::GetLastError() != ERROR_INVALID_PARAMETER;
  }
  DWORD code = 0;
  bool running = ::GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

// Removes the new files that runs writing `base` in `folder` (ending with a
// separator, or empty for the working directory) left when they could not
// remove them: the names TemporaryStem(base) + "PID-HEX" of a process that
// no longer runs.
void RemoveStaleTemporaries(const std::wstring& folder, std::wstring_view base) {
  const std::wstring stem = TemporaryStem(base);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + stem + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    std::wstring_view name = found.cFileName;
    if (!name.starts_with(stem)) {  // a short name's match
      continue;
    }
    std::wstring_view rest = name.substr(stem.size());
    std::size_t dash = rest.find(L'-');
    std::wstring_view pid = rest.substr(0, dash);
    std::wstring_view unique = dash == std::wstring_view::npos ? L"" : rest.substr(dash + 1);
    bool named = !pid.empty() && pid.size() <= 9 && !unique.empty() &&
                 pid.find_first_not_of(L"0123456789") == std::wstring_view::npos &&
                 unique.find_first_not_of(L"0123456789abcdef") == std::wstring_view::npos;
    if (named && !IsRunning(static_cast<DWORD>(std::stoul(std::wstring(pid))))) {
      ::DeleteFileW((folder + std::wstring(name)).c_str());
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Marks the open file `handle` to go when its last handle closes, or not.
// While marked, the system removes it however the process ends: a Ctrl+C or
// a kill leaves nothing behind.
bool MarkForRemoval(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Creates a new file in `folder` (as RemoveStaleTemporaries takes it) under
// a name no other file has, open for writing and marked for removal.
HANDLE CreateTemporaryIn(const std::wstring& folder, std::wstring_view base, std::wstring* name,
                         OsError* error) {
  RemoveStaleTemporaries(folder, base);
  const std::wstring stem =
      folder + TemporaryStem(base) + std::to_wstring(::GetCurrentProcessId()) + L"-";
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    unsigned long long unique = static_cast<unsigned long long>(now.QuadPart) ^ ++counter;
    wchar_t suffix[32];
    ::swprintf(suffix, 32, L"%llx", unique);
    *name = stem + suffix;
    HANDLE handle = ::CreateFileW(name->c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      if (MarkForRemoval(handle, true)) {
        return handle;
      }
      Fill(error, ::GetLastError());
      ::CloseHandle(handle);
      ::DeleteFileW(name->c_str());
      return INVALID_HANDLE_VALUE;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
  Fill(error, ::GetLastError());
  return INVALID_HANDLE_VALUE;
}

// What WriteWhole does with a device or a pipe.
bool WriteInPlace(const std::wstring& path, std::string_view bytes, OsError* error) {
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fill(error, ::GetLastError());
    return false;
  }
  if (!WriteAll(handle, bytes, error)) {
    ::CloseHandle(handle);
    return false;
  }
  return CloseReporting(handle, error);
}

class Win32InputFile final : public InputFile {
 public:
  // `owned`: closing releases the handle; standard input's stays open.
  explicit Win32InputFile(HANDLE handle, bool owned = true) : handle_(handle), owned_(owned) {}
  ~Win32InputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE && owned_) {
      ::CloseHandle(handle_);
    }
  }
  Win32InputFile(const Win32InputFile&) = delete;
  Win32InputFile& operator=(const Win32InputFile&) = delete;

  bool Read(char* buffer, std::size_t capacity, std::size_t* count, OsError* error) override {
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
    DWORD read = 0;
    if (!::ReadFile(handle_, buffer, size, &read, nullptr)) {
      DWORD code = ::GetLastError();
      if (code == ERROR_BROKEN_PIPE) {  // the writer has gone: the end of the file
        *count = 0;
        return true;
      }
      Fill(error, code);
      return false;
    }
    *count = read;
    return true;
  }

  bool Close(OsError* error) override {
    if (!owned_) {  // standard input stays open for the process
      handle_ = INVALID_HANDLE_VALUE;
      return true;
    }
    return CloseReporting(handle_, error);
  }

  std::optional<std::uint64_t> Size() override {
    LARGE_INTEGER size{};
    if (::GetFileType(handle_) != FILE_TYPE_DISK || !::GetFileSizeEx(handle_, &size)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::optional<FileIdentity> Identity() override {
    std::optional<FileStamp> stamp = StampOf(handle_);
    if (!stamp) {
      return std::nullopt;  // a pipe or a device
    }
    return stamp->identity;
  }

  std::optional<FileStamp> Stamp() override {
    if (::GetFileType(handle_) != FILE_TYPE_DISK) {
      return std::nullopt;
    }
    return StampOf(handle_);
  }

 private:
  HANDLE handle_;
  bool owned_;
};

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}
  ~Win32OutputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle_);
    }
  }
  Win32OutputFile(const Win32OutputFile&) = delete;
  Win32OutputFile& operator=(const Win32OutputFile&) = delete;

  bool Write(std::string_view bytes, OsError* error) override {
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      Fill(error, ::GetLastError());
      return false;
    }
    if (written != bytes.size()) {
      Fill(error, ERROR_DISK_FULL);
      return false;
    }
    return true;
  }

  bool Close(OsError* error) override { return CloseReporting(handle_, error); }

 private:
  HANDLE handle_;
};

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, OsError* error) override {
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      Fill(error, ::GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32InputFile>(handle);
  }

  // ERROR_FILE_INVALID, the system's word for an opened file that is no
  // longer valid, for a name that leads to another file than before.
  std::unique_ptr<InputFile> OpenAgainForReading(const std::string& path,
                                                 std::optional<FileIdentity> before,
                                                 OsError* error) override {
    std::unique_ptr<InputFile> file = OpenForReading(path, error);
    if (file && before) {
      std::optional<FileIdentity> now = file->Identity();
      if (now && *now != *before) {
        Fill(error, ERROR_FILE_INVALID);
        return nullptr;
      }
    }
    return file;
  }

  // A disk file only: a pipe's or a device's name opens something else.
  std::unique_ptr<InputFile> OpenRegularForReading(const std::string& path,
                                                   OsError* error) override {
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      Fill(error, ::GetLastError());
      return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ::CloseHandle(handle);
      *error = {0, ErrorMeaning::kOther, "not a regular file"};
      return nullptr;
    }
    return std::make_unique<Win32InputFile>(handle);
  }

  // CREATE_ALWAYS empties an existing file only once the open has succeeded,
  // so a file held elsewhere keeps its content.
  std::unique_ptr<OutputFile> CreateExclusive(const std::string& path, OsError* error) override {
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      Fill(error, ::GetLastError());
      return nullptr;
    }
    return std::make_unique<Win32OutputFile>(handle);
  }

  std::string FullPath(const std::string& relative) override {
    DWORD size = ::GetFullPathNameA(relative.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
      return relative;
    }
    std::string path(size, '\0');
    DWORD length = ::GetFullPathNameA(relative.c_str(), size, path.data(), nullptr);
    if (length == 0 || length >= size) {
      return relative;
    }
    path.resize(length);
    return path;
  }

  bool WriteWhole(const std::string& path, std::string_view bytes, OsError* error) override {
    return Replace(path, bytes, nullptr, nullptr, error);
  }

  bool WriteWholeIfUnchanged(const std::string& path, std::string_view bytes, const FileStamp& read,
                             bool* changed, OsError* error) override {
    return Replace(path, bytes, &read, changed, error);
  }

  // WriteWhole, and with `read` WriteWholeIfUnchanged.
  static bool Replace(const std::string& path, std::string_view bytes, const FileStamp* read,
                      bool* changed, OsError* error) {
    if (changed != nullptr) {
      *changed = false;
    }
    std::wstring target = Widen(path);
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Fill(error, ERROR_ACCESS_DENIED);
        return false;
      }
      if (!IsDiskFile(target)) {
        return WriteInPlace(target, bytes, error);
      }
      target = FinalPath(target);
    }
    std::size_t separator = target.find_last_of(L"\\/:") + 1;
    std::wstring folder = target.substr(0, separator);
    std::wstring temporary;
    HANDLE handle =
        CreateTemporaryIn(folder, std::wstring_view(target).substr(separator), &temporary, error);
    if (handle == INVALID_HANDLE_VALUE) {
      return false;
    }
    bool kept = WriteAll(handle, bytes, error);
    if (kept && !::FlushFileBuffers(handle)) {
      Fill(error, ::GetLastError());
      kept = false;
    }
    // Unmarked only once whole: a process ended from here to the rename
    // leaves the file for the next run beside it to remove.
    if (kept && !MarkForRemoval(handle, false)) {
      Fill(error, ::GetLastError());
      kept = false;
    }
    if (!kept) {
      ::CloseHandle(handle);  // still marked: the system removes it
      return false;
    }
    kept = CloseReporting(handle, error);
    if (kept && read != nullptr && !Unchanged(target, *read)) {
      *changed = true;
      kept = false;
    }
    if (kept && !::MoveFileExW(temporary.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Fill(error, ::GetLastError());
      kept = false;
    }
    if (!kept) {
      ::DeleteFileW(temporary.c_str());
    }
    return kept;
  }

  bool HeldElsewhere(const OsError& error) override {
    return error.code == static_cast<int>(ERROR_SHARING_VIOLATION) ||
           error.code == static_cast<int>(ERROR_LOCK_VIOLATION);
  }

  bool SameFile(const std::string& first, const std::string& second) override {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return Identify(first, &a) && Identify(second, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  }

 public:
  static bool Identify(const std::string& path, BY_HANDLE_FILE_INFORMATION* information) {
    HANDLE handle =
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      return false;
    }
    bool known = ::GetFileInformationByHandle(handle, information) != 0;
    ::CloseHandle(handle);
    return known;
  }
};

class Win32Stream final : public StandardStream {
 public:
  explicit Win32Stream(DWORD which) : which_(which) {}

  Kind GetKind() override {
    HANDLE handle = ::GetStdHandle(which_);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      return Kind::kMissing;
    }
    switch (::GetFileType(handle)) {
      case FILE_TYPE_CHAR:
        return Kind::kCharacterDevice;
      case FILE_TYPE_DISK:
      case FILE_TYPE_PIPE:
        return Kind::kOther;
      default:  // a handle whose kind the system cannot tell is no usable stream
        return Kind::kMissing;
    }
  }

  bool IsTerminal() override {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which_), &mode) != 0;
  }

  bool Write(std::string_view bytes, OsError* error) override {
    HANDLE handle = ::GetStdHandle(which_);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      if (error != nullptr) {
        *error = OsError{ERROR_INVALID_HANDLE, ErrorMeaning::kNoStandardOutput, ""};
      }
      return false;
    }
    return WriteAll(handle, bytes, error);
  }

 private:
  DWORD which_;
};

class Win32Host final : public Host {
 public:
  FileSystem& Files() override { return files_; }
  StandardStream& Output() override { return output_; }
  StandardStream& Errors() override { return errors_; }

  std::unique_ptr<InputFile> OpenInput() override {
    return std::make_unique<Win32InputFile>(::GetStdHandle(STD_INPUT_HANDLE), false);
  }

  bool InputIs(const std::string& path) override {
    BY_HANDLE_FILE_INFORMATION input{};
    BY_HANDLE_FILE_INFORMATION file{};
    HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) == FILE_TYPE_DISK &&
           ::GetFileInformationByHandle(handle, &input) != 0 &&
           Win32FileSystem::Identify(path, &file) &&
           input.dwVolumeSerialNumber == file.dwVolumeSerialNumber &&
           input.nFileIndexHigh == file.nFileIndexHigh && input.nFileIndexLow == file.nFileIndexLow;
  }

  std::optional<std::string> Environment(const std::string& name) override {
    DWORD size = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (size == 0) {
      return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                        : std::optional<std::string>("");
    }
    std::string value(size, '\0');
    DWORD length = ::GetEnvironmentVariableA(name.c_str(), value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
  }

  std::string ProgramName() override {
    std::string path(MAX_PATH, '\0');
    for (;;) {
      DWORD size = static_cast<DWORD>(path.size());
      DWORD length = ::GetModuleFileNameA(nullptr, path.data(), size);
      if (length == 0) {
        return "chantab.exe";
      }
      if (length < size) {
        path.resize(length);
        break;
      }
      path.resize(path.size() * 2);
    }
    std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
  }

  std::uint32_t ImageOffset(const void* code_address) override {
    HMODULE module = nullptr;
    if (code_address == nullptr ||
        !::GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<const char*>(code_address), &module)) {
      return 0;
    }
    auto offset =
        reinterpret_cast<std::uintptr_t>(code_address) - reinterpret_cast<std::uintptr_t>(module);
    return static_cast<std::uint32_t>(offset);
  }

  // A pipe (as editors start the server) is asked how many bytes wait, a
  // console is waited on, a file is always ready.
  bool InputReady(int milliseconds) override {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD type = ::GetFileType(input);
    if (type == FILE_TYPE_CHAR) {
      return ::WaitForSingleObject(input, static_cast<DWORD>(milliseconds)) != WAIT_TIMEOUT;
    }
    if (type != FILE_TYPE_PIPE) {
      return true;
    }
    ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
      DWORD waiting = 0;
      // A failure (the writer has gone) is ready: the read reports the end.
      if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0) {
        return true;
      }
      ULONGLONG now = ::GetTickCount64();
      if (now >= deadline) {
        return false;
      }
      ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)));
    }
  }

  bool ProcessRunning(std::uint64_t id) override {
    if (id > MAXDWORD) {
      return true;
    }
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
      // No such process; any other failure (access denied) tells nothing.
      return ::GetLastError() != ERROR_INVALID_PARAMETER;
    }
    bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
  }

  // Through UTF-16, since no call goes straight from one code page to another.
  std::string ToConsoleCodePage(std::string text) override {
    if (text.empty()) {
      return text;
    }
    int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    int wide_length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
    if (wide_length == 0) {
      return text;
    }
    std::string console(static_cast<std::size_t>(wide_length) * 2, '\0');
    int length = ::WideCharToMultiByte(CP_OEMCP, 0, wide.data(), wide_length, console.data(),
                                       static_cast<int>(console.size()), nullptr, nullptr);
    if (length == 0) {
      return text;
    }
    console.resize(static_cast<std::size_t>(length));
    return console;
  }

 private:
  Win32FileSystem files_;
  Win32Stream output_{STD_OUTPUT_HANDLE};
  Win32Stream errors_{STD_ERROR_HANDLE};
};

bool IsLeadByte(unsigned char byte) {
  return ::IsDBCSLeadByte(byte) != 0;
}

}  // namespace

std::unique_ptr<Host> MakeNativeHost() {
  return std::make_unique<Win32Host>();
}

// Windows has no file-size limit that ends a process.
void KeepRunningPastFileSizeLimit() {}

// The new file of a WriteWhole is marked for removal until it is whole (see
// MarkForRemoval): the system removes it however the process ends.
void RemoveUnfinishedFileOnSignal() {}

// The system hands over the command line whole; the tool splits it by its own rules.
std::vector<std::string> NativeArguments(int, char**) {
  return SplitCommandLine(::GetCommandLineA(), IsLeadByte);
}

}  // namespace chantab::platform
