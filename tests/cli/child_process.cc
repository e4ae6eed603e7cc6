/*
 * Runs a program as a child process for tests and collects its exit status and what it wrote to
 * stdout and stderr. The constructor forks, the child sets up its own descriptors, directory,
 * limits and user before exec, and the parent keeps only the pid. Output goes to files in a
 * temporary directory owned by the running child object, so it can be read once the process has
 * been waited for. Signals therefore belong between construction and the wait.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace chantab::cli {
namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs in the forked child, so failure leaves through _exit with a status of its own instead of
// throwing into a copy of the parent. Soft and hard limits are set alike.
void SetLimit(int resource, rlim_t value) {
  rlimit limit{value, value};
  if (::setrlimit(resource, &limit) != 0) {
    ::_exit(126);
  }
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "chantab-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A run may have taken the owner's rights off the directory, which would stop its entries from
  // being removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDir::Read(const std::string& name) const {
  // An absent file gives nullopt, an empty one an empty string.
  if (!std::filesystem::is_regular_file(path_ / name)) {
    return std::nullopt;
  }
  return Slurp(path_ / name);
}

RunningChild::RunningChild(const ChildOptions& options) {
  const std::filesystem::path out_path = streams_.path() / "out";
  const std::filesystem::path err_path = streams_.path() / "err";

  int pipe_ends[2] = {-1, -1};
  if (options.output == Output::kClosedPipe) {
    if (::pipe(pipe_ends) != 0) {
      throw std::runtime_error("pipe failed");
    }
    ::close(pipe_ends[0]);  // before the fork, so that no reader exists anywhere
  }

  std::vector<std::string> words = {options.program};
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into words, which must stay unchanged until exec.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    switch (options.output) {
      case Output::kCaptured:
        ::dup2(out, 1);
        break;
      case Output::kSharedWithErrors:
        ::dup2(out, 1);
        // Sharing one open file means one offset, so the two streams land in the order written;
        // the "err" file stays empty.
        err = out;
        break;
      case Output::kClosed:
        ::close(1);
        break;
      case Output::kReadOnly:
        ::dup2(::open("/dev/null", O_RDONLY), 1);
        break;
      case Output::kDevFull:
        ::dup2(::open("/dev/full", O_WRONLY), 1);
        break;
      case Output::kClosedPipe:
        ::dup2(pipe_ends[1], 1);
        break;
    }
    ::dup2(err, 2);
    if (::chdir(options.directory.c_str()) != 0) {
      ::_exit(125);
    }
    if (options.file_size_limit) {
      // As a shell's ulimit leaves it: the signal's default, which ends the
      // process, unless the program itself asks otherwise. An ignored signal
      // would stay ignored across exec and hide a program that does not.
      std::signal(SIGXFSZ, SIG_DFL);
      SetLimit(RLIMIT_FSIZE, *options.file_size_limit);
    }
    if (options.address_space_limit) {
      SetLimit(RLIMIT_AS, *options.address_space_limit);
    }
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (options.unprivileged && ::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
        ::_exit(124);
      }
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pipe_ends[1] >= 0) {
    ::close(pipe_ends[1]);
  }
  pid_ = child;
}

RunningChild::~RunningChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void RunningChild::Signal(int signal) const {
  if (pid_ > 0) {
    ::kill(pid_, signal);
  }
}

ChildResult RunningChild::Wait() {
  int wait_status = 0;
  ::waitpid(pid_, &wait_status, 0);
  // The pid is reaped and may be reused, so Signal and the destructor must no longer act on it.
  pid_ = -1;

  ChildResult result;
  // Exit status 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137, as in a shell.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = Slurp(streams_.path() / "out");
  result.err = Slurp(streams_.path() / "err");
  return result;
}

ChildResult RunChild(const ChildOptions& options) {
  return RunningChild(options).Wait();
}

}  // namespace chantab::cli
