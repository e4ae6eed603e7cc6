// Runs the real tool in a child process, the way a shell would, with the
// standard streams and limits a test asks for.
#ifndef CHANTAB_TESTS_CLI_CHILD_PROCESS_H_
#define CHANTAB_TESTS_CLI_CHILD_PROCESS_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace chantab::cli {

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  // The bytes of a regular file, or nullopt when there is none.
  std::optional<std::string> Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

enum class Output {
  kCaptured,          // standard output and the error stream to two files
  kSharedWithErrors,  // both to one file, captured as `out`
  kClosed,            // descriptor 1 not open
  kReadOnly,          // descriptor 1 open for reading only
  kDevFull,           // /dev/full, a character device that refuses every write
  kClosedPipe,        // a pipe whose reading end is closed
};

struct ChildOptions {
  std::vector<std::string> arguments{};  // after the program's name
  std::filesystem::path directory{};     // the working directory
  Output output = Output::kCaptured;
  std::optional<rlim_t> file_size_limit{};  // bytes; SIGXFSZ left at its default
  std::optional<rlim_t> address_space_limit{};
  bool unprivileged = false;  // when run as root, drop to the user nobody
  std::string program = CHANTAB_BINARY;
};

struct ChildResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// A child started and not yet waited for, so that several can run at once
// or one can be stopped part way.
class RunningChild {
 public:
  explicit RunningChild(const ChildOptions& options);
  ~RunningChild();  // kills and waits for a child not yet waited for
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  void Signal(int signal) const;
  ChildResult Wait();

 private:
  TempDir streams_;
  pid_t pid_ = -1;
};

ChildResult RunChild(const ChildOptions& options);

}  // namespace chantab::cli

#endif  // CHANTAB_TESTS_CLI_CHILD_PROCESS_H_
