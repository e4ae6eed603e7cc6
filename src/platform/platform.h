// The operating system as the tool sees it: files, the two standard streams
// and a few facts about the running program. One implementation per system;
// tests substitute their own. No call here throws: failures come back as
// OsError, and the caller, which knows what it was doing, raises the failure.
#ifndef CHANTAB_PLATFORM_PLATFORM_H_
#define CHANTAB_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chantab::platform {

// What a failed call means, independent of the system's numbering.
enum class ErrorMeaning {
  kOther,
  kFileNotFound,
  kPathNotFound,  // a directory on the path does not exist
  kTooManyOpenFiles,
  kAccessDenied,
  kNoStandardOutput,  // the process has no usable standard output
};

struct OsError {
  int code = 0;  // the system's own error number
  ErrorMeaning meaning = ErrorMeaning::kOther;
  std::string text;  // the system's wording for `code`, without the line end or blanks after it
  // The folder, when the failure was to create a file in it (the new file
  // that replaces another is made beside it), not to write the file named.
  std::string folder = {};
};

// Which file an open file is, in the system's own numbers (a device and an
// inode, a volume and a file index): two files open at the same time are one
// file exactly when their identities are equal.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// One state of a file: which file it is, its size and its last change. Two
// stamps of one file differ once it is written, replaced or moved away.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units
  bool operator==(const FileStamp&) const = default;
};

class InputFile {
 public:
  virtual ~InputFile() = default;  // closes quietly if still open
  // Reads up to `capacity` bytes into `buffer`; *count is 0 at the end of the file.
  virtual bool Read(char* buffer, std::size_t capacity, std::size_t* count, OsError* error) = 0;
  virtual bool Close(OsError* error) = 0;
  // The file's size in bytes, or nullopt when it has none yet (a pipe).
  virtual std::optional<std::uint64_t> Size() = 0;
  // Which file this is, or nullopt when the system cannot tell.
  virtual std::optional<FileIdentity> Identity() { return std::nullopt; }
  // The file's state while it is open, or nullopt for a stream or a host
  // that cannot tell.
  virtual std::optional<FileStamp> Stamp() { return std::nullopt; }
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;  // closes quietly if still open
  // Hands `bytes` to the system in one call, unbuffered. False when the call
  // fails or takes fewer bytes than given.
  virtual bool Write(std::string_view bytes, OsError* error) = 0;
  // False when the system reports a failure at the close: on some file
  // systems that is the first word of bytes that never reached the disk.
  // The file is released either way.
  virtual bool Close(OsError* error) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // What holds on both systems: while a file is open for reading, others may
  // open it for reading too, but CreateExclusive of it fails, in this process
  // or another; while CreateExclusive holds a file, every open of it through
  // this interface fails. On Windows these are the system's share modes, so
  // no other program may write the file either; on POSIX they are advisory
  // locks (flock), which a program that does not ask for them passes by.
  //
  // Opens an existing file for reading only.
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path, OsError* error) = 0;
  // As OpenForReading, for a regular file only: anything else (a directory,
  // a pipe, a device) fails without waiting on it. Here for systems where
  // every file is regular.
  virtual std::unique_ptr<InputFile> OpenRegularForReading(const std::string& path,
                                                           OsError* error) {
    return OpenForReading(path, error);
  }
  // As OpenForReading, for a reader that has read the file `before` under
  // this name and closed it since. When the name leads to another file by
  // now (one renamed over it in between), it fails with the system's error
  // for a file that changed under its reader and keeps nothing open. A file
  // whose identity the system cannot tell is taken to be the same. Here for
  // systems where no other program can replace a file.
  virtual std::unique_ptr<InputFile> OpenAgainForReading(const std::string& path,
                                                         std::optional<FileIdentity> /*before*/,
                                                         OsError* error) {
    return OpenForReading(path, error);
  }
  // Opens `path` for reading and writing, held without sharing, and empties
  // it. A missing file is created. An existing file that cannot be held is
  // left exactly as it was.
  virtual std::unique_ptr<OutputFile> CreateExclusive(const std::string& path, OsError* error) = 0;
  // `relative` taken against the working directory.
  virtual std::string FullPath(const std::string& relative) = 0;

  // Puts a file holding `bytes` in the place of `path`, creating it if
  // needed: the bytes go to a new file beside it, which replaces the old one
  // in one step only once it is complete, so a failure on the way (a full
  // disk, a file-size limit) leaves the old file as it was and no new file
  // behind. A symbolic link stays a link and its target is replaced; the
  // old file's other hard links keep its old bytes. An existing file keeps
  // its permissions, and one that may not be written is refused as before.
  // A device or a pipe, which has no content to keep, is written in place.
  // It takes no hold on the file.
  virtual bool WriteWhole(const std::string& path, std::string_view bytes, OsError* error) = 0;
  // WriteWhole of a file that was read as `read` (InputFile::Stamp): when,
  // just before the new file would take its place, the file is no longer
  // that one as it was (written meanwhile, replaced, removed), it is left as
  // it now is, the new file is removed, and it gives false with *changed
  // set. Here for hosts that cannot tell.
  virtual bool WriteWholeIfUnchanged(const std::string& path, std::string_view bytes,
                                     const FileStamp& /*read*/, bool* changed, OsError* error) {
    *changed = false;
    return WriteWhole(path, bytes, error);
  }
  // True when both names lead to one existing file, through links included.
  virtual bool SameFile(const std::string& first, const std::string& second) = 0;
  // True when `error`, from opening a file, means that another program holds
  // the file for writing (chantab's lock on its table, a share mode).
  virtual bool HeldElsewhere(const OsError& /*error*/) { return false; }
};

class StandardStream {
 public:
  enum class Kind { kMissing, kCharacterDevice, kOther };
  virtual ~StandardStream() = default;
  virtual Kind GetKind() = 0;
  // True for a terminal a person reads, which may be shown colour.
  virtual bool IsTerminal() = 0;
  // Hands all of `bytes` to the system, unbuffered.
  virtual bool Write(std::string_view bytes, OsError* error) = 0;
};

// Everything of the running process that a run reaches.
class Host {
 public:
  virtual ~Host() = default;
  virtual FileSystem& Files() = 0;
  virtual StandardStream& Output() = 0;
  virtual StandardStream& Errors() = 0;
  // Standard input as a file to read; closing it leaves the process's stream open.
  virtual std::unique_ptr<InputFile> OpenInput() = 0;
  // True when standard input reads the file that `path` leads to (as
  // FileSystem::SameFile tells); never for a pipe or a terminal.
  virtual bool InputIs(const std::string& path) = 0;
  // The value of an environment variable, or nullopt when it is not set.
  virtual std::optional<std::string> Environment(const std::string& name) = 0;
  // The file name of the running program, without its directory.
  virtual std::string ProgramName() = 0;
  // Where `code_address` lies, as an offset from the start of the program image.
  virtual std::uint32_t ImageOffset(const void* code_address) = 0;
  // Converts text from the system's ANSI code page to the console's.
  virtual std::string ToConsoleCodePage(std::string text) = 0;
  // Whether reading standard input would not block (bytes, its end or a
  // failure are there), waiting up to `milliseconds` for it. Here for hosts
  // whose input is all there.
  virtual bool InputReady(int /*milliseconds*/) { return true; }
  // False once the process `id` is known to have ended; true while it runs
  // or when the system will not tell.
  virtual bool ProcessRunning(std::uint64_t /*id*/) { return true; }
};

// The host of this process. Call once, first thing in main: it also makes sure
// that no file the tool opens can take the place of a missing standard stream.
std::unique_ptr<Host> MakeNativeHost();

// A write past the process's file-size limit then fails with an error
// (EFBIG) instead of ending the process, so that the program can say so:
// WriteWhole removes its unfinished new file, chantab reports the table
// write. Call once, in main, after MakeNativeHost.
void KeepRunningPastFileSizeLimit();

// For a program that replaces files by WriteWhole: an interrupt or a
// termination request (SIGINT, SIGTERM) first removes the new file being
// written, then ends the process as the signal would have. Call once, in
// main, after MakeNativeHost. Signals the process was started ignoring stay
// ignored.
void RemoveUnfinishedFileOnSignal();

// The command-line arguments after the program's name, as the system hands them over.
std::vector<std::string> NativeArguments(int argc, char** argv);

}  // namespace chantab::platform

#endif  // CHANTAB_PLATFORM_PLATFORM_H_
