// The POSIX host. Share modes become flock(2) locks: a shared lock on the
// description file, an exclusive one on the table, both non-blocking.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/platform.h"

namespace chantab::platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The part of `path` before its last "/", or "." when there is none.
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

OsError ErrorOf(int number, const std::string& path) {
  OsError error{number, ErrorMeaning::kOther, std::strerror(number)};
  switch (number) {
    case ENOENT:
      error.meaning = IsDirectory(DirectoryOf(path)) ? ErrorMeaning::kFileNotFound
                                                     : ErrorMeaning::kPathNotFound;
      break;
    case ENOTDIR:
      error.meaning = ErrorMeaning::kPathNotFound;
      break;
    case EMFILE:
    case ENFILE:
      error.meaning = ErrorMeaning::kTooManyOpenFiles;
      break;
    case EACCES:
    case EPERM:
      error.meaning = ErrorMeaning::kAccessDenied;
      break;
    default:
      break;
  }
  return error;
}

void Fill(OsError* error, int number, const std::string& path) {
  if (error != nullptr) {
    *error = ErrorOf(number, path);
  }
}

// Closes `fd`, which is no longer held afterwards, whatever the result.
bool CloseReporting(int& fd, const std::string& path, OsError* error) {
  int result = ::close(fd);
  fd = -1;
  // Linux releases the descriptor even when close reports EINTR; retrying could close another.
  if (result < 0 && errno != EINTR) {
    Fill(error, errno, path);
    return false;
  }
  return true;
}

// Hands all of `bytes` to `fd`, in as many calls as the system needs. On
// failure *number holds the error number (ENOSPC when a call takes nothing).
bool WriteFully(int fd, std::string_view bytes, int* number) {
  while (!bytes.empty()) {
    ssize_t result = ::write(fd, bytes.data(), bytes.size());
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      *number = result < 0 ? errno : ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(result));
  }
  return true;
}

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

FileStamp StampOf(const struct stat& status) {
  return {IdentityOf(status), static_cast<std::uint64_t>(status.st_size),
          std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}

class PosixInputFile final : public InputFile {
 public:
  // `owned`: closing releases the descriptor; standard input's stays open.
  PosixInputFile(int fd, std::string path, bool owned = true)
      : fd_(fd), path_(std::move(path)), owned_(owned) {}
  ~PosixInputFile() override {
    if (fd_ >= 0 && owned_) {
      ::close(fd_);
    }
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  bool Read(char* buffer, std::size_t capacity, std::size_t* count, OsError* error) override {
    ssize_t result;
    do {
      result = ::read(fd_, buffer, capacity);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
      if (errno == EPIPE) {  // a broken pipe is the end of the file
        *count = 0;
        return true;
      }
      Fill(error, errno, path_);
      return false;
    }
    *count = static_cast<std::size_t>(result);
    return true;
  }

  bool Close(OsError* error) override {
    if (!owned_) {  // standard input stays open for the process
      fd_ = -1;
      return true;
    }
    return CloseReporting(fd_, path_, error);
  }

  std::optional<std::uint64_t> Size() override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
  }

  std::optional<FileIdentity> Identity() override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
      return std::nullopt;
    }
    return IdentityOf(status);
  }

  std::optional<FileStamp> Stamp() override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
      return std::nullopt;
    }
    return StampOf(status);
  }

 private:
  int fd_;
  std::string path_;
  bool owned_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  bool Write(std::string_view bytes, OsError* error) override {
    ssize_t result;
    do {
      result = ::write(fd_, bytes.data(), bytes.size());
    } while (result < 0 && errno == EINTR);
    if (result == static_cast<ssize_t>(bytes.size())) {
      return true;
    }
    Fill(error, result < 0 ? errno : ENOSPC, "");
    return false;
  }

  bool Close(OsError* error) override { return CloseReporting(fd_, "", error); }

 private:
  int fd_;
};

// The path that `path` leads to through symbolic links, the last of which
// may lead nowhere yet; `path` itself when it is no link.
std::string FollowLinks(std::string path) {
  for (int step = 0; step < 40; ++step) {  // as many as the system follows
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      break;
    }
    std::string link(4096, '\0');
    ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) == link.size()) {
      break;
    }
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') || path.find('/') == std::string::npos
               ? link
               : DirectoryOf(path).append("/").append(link);
  }
  return path;
}

// The new file WriteWhole is writing, for the signal handler to remove: the
// path is complete before `unfinished_set` says so.
char unfinished[PATH_MAX];
volatile std::sig_atomic_t unfinished_set = 0;

extern "C" void RemoveUnfinishedAndEnd(int number) {
  if (unfinished_set != 0) {
    ::unlink(unfinished);
  }
  // SA_RESETHAND has restored the default: the signal, pending until the
  // handler returns, ends the process as it would have.
  ::raise(number);
}

// Blocks SIGINT and SIGTERM while the new file and its record change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

void RecordUnfinished(const std::string& name) {
  if (name.size() < sizeof unfinished) {
    std::memcpy(unfinished, name.c_str(), name.size() + 1);
    unfinished_set = 1;
  }
}

// Removes the new file `name` (when `remove`) and forgets it, in one step for the handler.
void ForgetUnfinished(const std::string& name, bool remove) {
  SignalsHeld held;
  if (remove) {
    ::unlink(name.c_str());
  }
  unfinished_set = 0;
}

constexpr std::string_view kTemporaryMark = ".chantab-tmp-";

// The name the new files of `base` start with: hidden from listings, short
// enough for any file system's longest name, and recognisable as ours.
std::string TemporaryStem(std::string_view base) {
  return std::string(".").append(base.substr(0, 64)).append(kTemporaryMark);
}

// Removes the new files that runs writing `base` in `folder` (ending with
// "/", or empty for the working directory) left when they were killed: the
// names TemporaryStem(base) + "PID-HEX" of a process that no longer runs.
void RemoveStaleTemporaries(const std::string& folder, std::string_view base) {
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) {
    return;
  }
  const std::string stem = TemporaryStem(base);
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name = entry->d_name;
    if (!name.starts_with(stem)) {
      continue;
    }
    std::string_view rest = name.substr(stem.size());
    std::size_t dash = rest.find('-');
    std::string_view pid = rest.substr(0, dash);
    std::string_view unique = dash == std::string_view::npos ? "" : rest.substr(dash + 1);
    bool named = !pid.empty() && pid.size() <= 9 && !unique.empty() &&
                 pid.find_first_not_of("0123456789") == std::string_view::npos &&
                 unique.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    if (named && ::kill(static_cast<pid_t>(std::stol(std::string(pid))), 0) != 0 &&
        errno == ESRCH) {
      ::unlink((folder + std::string(name)).c_str());
    }
  }
  ::closedir(directory);
}

// Creates a new file, readable and writable as the file-creation mask
// allows, in the folder of `path` under a name no other file has, and opens
// it for writing; -1 with errno set on failure. The signal handler knows
// the file from its creation on.
int CreateTemporaryBeside(const std::string& path, std::string* name) {
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string_view base = std::string_view(path).substr(folder.size());
  RemoveStaleTemporaries(folder, base);
  std::string stem = folder + TemporaryStem(base) + std::to_string(::getpid()) + "-";
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long unique = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^
                                static_cast<unsigned long long>(now.tv_sec) ^ ++counter;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%llx", unique);
    *name = stem + suffix;
    SignalsHeld held;
    int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      RecordUnfinished(*name);
    }
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

// Gives the new file `fd` the extended attributes of the file `replaced`
// (its access lists among them). On failure *error says which could not be kept.
bool CopyAttributes(const std::string& replaced, int fd, OsError* error) {
  std::string names;
  for (;;) {
    ssize_t length = ::listxattr(replaced.c_str(), nullptr, 0);
    if (length < 0) {
      if (errno == ENOTSUP) {  // a file system without them: nothing to keep
        return true;
      }
      Fill(error, errno, replaced);
      return false;
    }
    names.resize(static_cast<std::size_t>(length));
    length = ::listxattr(replaced.c_str(), names.data(), names.size());
    if (length >= 0) {
      names.resize(static_cast<std::size_t>(length));
      break;
    }
    if (errno != ERANGE) {  // ERANGE: the list grew meanwhile
      Fill(error, errno, replaced);
      return false;
    }
  }
  std::string value;
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* name = names.c_str() + at;
    ssize_t length = ::getxattr(replaced.c_str(), name, nullptr, 0);
    if (length >= 0) {
      value.resize(static_cast<std::size_t>(length));
      length = ::getxattr(replaced.c_str(), name, value.data(), value.size());
    }
    if (length < 0 ||
        ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0) {
      Fill(error, errno, replaced);
      if (error != nullptr) {
        error->text =
            std::string("its extended attribute ") + name + " cannot be kept: " + error->text;
      }
      return false;
    }
  }
  return true;
}

// Gives the new file `fd` the owner, group, extended attributes and
// permissions of the file it replaces, if any, then `bytes`, on the disk
// before it takes the old file's place.
bool FillTemporary(int fd, const std::string& target, const struct stat* replaced,
                   std::string_view bytes, OsError* error) {
  if (replaced != nullptr) {
    struct stat created {};
    if (::fstat(fd, &created) != 0) {
      Fill(error, errno, target);
      return false;
    }
    // Before the permissions: a change of owner clears the set-user-ID bit.
    if ((created.st_uid != replaced->st_uid || created.st_gid != replaced->st_gid) &&
        ::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
      Fill(error, errno, target);
      if (error != nullptr) {
        error->text = "its owner and group cannot be kept: " + error->text;
      }
      return false;
    }
    if (!CopyAttributes(target, fd, error)) {
      return false;
    }
    if (::fchmod(fd, replaced->st_mode & 07777) != 0) {
      Fill(error, errno, target);
      return false;
    }
  }
  int number = 0;
  if (!WriteFully(fd, bytes, &number)) {
    Fill(error, number, target);
    return false;
  }
  if (::fsync(fd) != 0 && errno != EINVAL) {  // EINVAL: a file system that keeps nothing to sync
    Fill(error, errno, target);
    return false;
  }
  return true;
}

// Puts the rename of a new file in `folder` on the disk.
bool SyncFolder(const std::string& folder, OsError* error) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    Fill(error, errno, folder);
    return false;
  }
  if (::fsync(fd) != 0 && errno != EINVAL) {
    Fill(error, errno, folder);
    ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

// What WriteWhole does with a device or a pipe.
bool WriteInPlace(const std::string& path, std::string_view bytes, OsError* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    Fill(error, errno, path);
    return false;
  }
  int number = 0;
  if (!WriteFully(fd, bytes, &number)) {
    Fill(error, number, path);
    ::close(fd);
    return false;
  }
  return CloseReporting(fd, path, error);
}

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, OsError* error) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      Fill(error, errno, path);
      return nullptr;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
      Fill(error, errno, path);
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd, path);
  }

  // ESTALE, the system's word for a handle whose file is no longer the one
  // it was, for a name that leads to another file than before.
  std::unique_ptr<InputFile> OpenAgainForReading(const std::string& path,
                                                 std::optional<FileIdentity> before,
                                                 OsError* error) override {
    std::unique_ptr<InputFile> file = OpenForReading(path, error);
    if (file && before) {
      std::optional<FileIdentity> now = file->Identity();
      if (now && *now != *before) {
        Fill(error, ESTALE, path);
        return nullptr;
      }
    }
    return file;
  }

  // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
  std::unique_ptr<InputFile> OpenRegularForReading(const std::string& path,
                                                   OsError* error) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      Fill(error, errno, path);
      return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      *error = {0, ErrorMeaning::kOther, "not a regular file"};
      ::close(fd);
      return nullptr;
    }
    if (::fcntl(fd, F_SETFL, O_RDONLY) != 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
      Fill(error, errno, path);
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd, path);
  }

  std::unique_ptr<OutputFile> CreateExclusive(const std::string& path, OsError* error) override {
    // Not O_TRUNC: an existing file is emptied only once it is held.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      Fill(error, errno, path);
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
      Fill(error, errno, path);
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixOutputFile>(fd);
  }

  std::string FullPath(const std::string& relative) override {
    if (relative.starts_with('/')) {
      return relative;
    }
    std::string directory(4096, '\0');
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
      if (errno != ERANGE) {
        return relative;
      }
      directory.resize(directory.size() * 2);
    }
    directory.resize(std::strlen(directory.c_str()));
    if (!directory.ends_with('/')) {
      directory += '/';
    }
    return directory + relative;
  }

  bool WriteWhole(const std::string& path, std::string_view bytes, OsError* error) override {
    return Replace(path, bytes, nullptr, nullptr, error);
  }

  bool WriteWholeIfUnchanged(const std::string& path, std::string_view bytes, const FileStamp& read,
                             bool* changed, OsError* error) override {
    return Replace(path, bytes, &read, changed, error);
  }

  bool SameFile(const std::string& first, const std::string& second) override {
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }

  // flock's answer; reading alone never meets it.
  bool HeldElsewhere(const OsError& error) override { return error.code == EWOULDBLOCK; }

 private:
  // WriteWhole, and with `read` WriteWholeIfUnchanged.
  static bool Replace(const std::string& path, std::string_view bytes, const FileStamp* read,
                      bool* changed, OsError* error) {
    if (changed != nullptr) {
      *changed = false;
    }
    std::string target = FollowLinks(path);
    struct stat status {};
    bool exists = ::stat(target.c_str(), &status) == 0;
    // A loop of links (ELOOP) or a folder that cannot be searched: as a shell's redirect, refused.
    if (!exists && errno != ENOENT) {
      Fill(error, errno, path);
      return false;
    }
    if (exists && S_ISDIR(status.st_mode)) {
      Fill(error, EISDIR, path);
      return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
      return WriteInPlace(target, bytes, error);
    }
    // Renaming needs only the folder's permission; the file's own stays the rule.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      Fill(error, errno, path);
      return false;
    }
    std::string temporary;
    int fd = CreateTemporaryBeside(target, &temporary);
    if (fd < 0) {
      Fill(error, errno, path);
      if (error != nullptr) {
        error->folder = DirectoryOf(target);
      }
      return false;
    }
    if (!FillTemporary(fd, target, exists ? &status : nullptr, bytes, error)) {
      ::close(fd);
      ForgetUnfinished(temporary, true);
      return false;
    }
    // Data the system could not keep may show only at close (network file systems).
    if (!CloseReporting(fd, path, error)) {
      ForgetUnfinished(temporary, true);
      return false;
    }
    if (read != nullptr) {
      struct stat now {};
      if (::stat(target.c_str(), &now) != 0 || StampOf(now) != *read) {
        ForgetUnfinished(temporary, true);
        *changed = true;
        return false;
      }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      Fill(error, errno, path);
      ForgetUnfinished(temporary, true);
      return false;
    }
    ForgetUnfinished(temporary, false);
    return SyncFolder(DirectoryOf(target), error);
  }
};

class PosixStream final : public StandardStream {
 public:
  PosixStream(int fd, bool missing) : fd_(fd), missing_(missing) {}

  Kind GetKind() override {
    struct stat status {};
    if (missing_ || ::fstat(fd_, &status) != 0) {
      return Kind::kMissing;
    }
    return S_ISCHR(status.st_mode) ? Kind::kCharacterDevice : Kind::kOther;
  }

  bool IsTerminal() override { return !missing_ && ::isatty(fd_) == 1; }

  bool Write(std::string_view bytes, OsError* error) override {
    int number = 0;
    if (WriteFully(fd_, bytes, &number)) {
      return true;
    }
    Fill(error, number, "");
    if (number == EBADF && error != nullptr) {  // open, but not for writing
      error->meaning = ErrorMeaning::kNoStandardOutput;
    }
    return false;
  }

 private:
  int fd_;
  bool missing_;
};

class PosixHost final : public Host {
 public:
  PosixHost(bool output_missing, bool errors_missing)
      : output_(STDOUT_FILENO, output_missing), errors_(STDERR_FILENO, errors_missing) {}

  FileSystem& Files() override { return files_; }
  StandardStream& Output() override { return output_; }
  StandardStream& Errors() override { return errors_; }

  std::unique_ptr<InputFile> OpenInput() override {
    return std::make_unique<PosixInputFile>(STDIN_FILENO, "-", false);
  }

  bool InputIs(const std::string& path) override {
    struct stat input {};
    struct stat file {};
    return ::fstat(STDIN_FILENO, &input) == 0 && ::stat(path.c_str(), &file) == 0 &&
           input.st_dev == file.st_dev && input.st_ino == file.st_ino;
  }

  std::optional<std::string> Environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());  // NOLINT(concurrency-mt-unsafe): one thread
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }

  std::string ProgramName() override {
    std::string path(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) {
      return "chantab";
    }
    path.resize(static_cast<std::size_t>(length));
    return path.substr(path.rfind('/') + 1);
  }

  std::uint32_t ImageOffset(const void* code_address) override {
    Dl_info info{};
    if (code_address == nullptr || ::dladdr(code_address, &info) == 0) {
      return 0;
    }
    auto offset = reinterpret_cast<std::uintptr_t>(code_address) -
                  reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    return static_cast<std::uint32_t>(offset);
  }

  std::string ToConsoleCodePage(std::string text) override { return text; }

  bool InputReady(int milliseconds) override {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int result = ::poll(&input, 1, milliseconds);
    // A failed poll says ready: the read that follows reports the failure.
    return result != 0;
  }

  bool ProcessRunning(std::uint64_t id) override {
    if (id == 0 || id > static_cast<std::uint64_t>(INT_MAX)) {
      return true;  // no process of this system
    }
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
  }

 private:
  PosixFileSystem files_;
  PosixStream output_;
  PosixStream errors_;
};

// Holds a closed standard descriptor with /dev/null, so that no file the tool
// opens lands on it. Returns whether it was closed.
bool HoldIfClosed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
    return false;
  }
  int held = ::open("/dev/null", O_RDONLY);
  if (held >= 0 && held != fd) {
    ::close(held);
  }
  return true;
}

// HoldIfClosed for standard input, output and errors, in that order; true for
// each that was closed. One call asks about all three: fcntl confirms only
// those poll names, which include descriptors opened with O_PATH.
std::array<bool, 3> HoldClosedStandardDescriptors() {
  std::array<pollfd, 3> asked{{{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}}};
  bool answered = ::poll(asked.data(), asked.size(), 0) >= 0;
  std::array<bool, 3> closed{};
  for (std::size_t i = 0; i < asked.size(); ++i) {
    if (!answered || (asked[i].revents & POLLNVAL) != 0) {
      closed[i] = HoldIfClosed(asked[i].fd);
    }
  }
  return closed;
}

}  // namespace

std::unique_ptr<Host> MakeNativeHost() {
  std::array<bool, 3> closed = HoldClosedStandardDescriptors();
  bool output_missing = closed[STDOUT_FILENO];
  bool errors_missing = closed[STDERR_FILENO];
  // A closed pipe on standard output becomes a write error, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  return std::make_unique<PosixHost>(output_missing, errors_missing);
}

void KeepRunningPastFileSizeLimit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

void RemoveUnfinishedFileOnSignal() {
  for (int number : {SIGINT, SIGTERM}) {
    struct sigaction before {};
    if (::sigaction(number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction handling {};
    handling.sa_handler = RemoveUnfinishedAndEnd;
    sigemptyset(&handling.sa_mask);
    handling.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigaction(number, &handling, nullptr);
  }
}

std::vector<std::string> NativeArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace chantab::platform
