// An in-memory host for tests: files in a map, captured standard streams, a
// log of what the run did, and failures on demand.
#ifndef CHANTAB_TESTING_FAKE_HOST_H_
#define CHANTAB_TESTING_FAKE_HOST_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace chantab::testing {

class FakeStream final : public platform::StandardStream {
 public:
  explicit FakeStream(std::string name, std::vector<std::string>& events)
      : name_(std::move(name)), events_(events) {}

  Kind GetKind() override { return kind; }
  bool IsTerminal() override { return terminal; }
  bool Write(std::string_view bytes, platform::OsError* error) override;

  Kind kind = Kind::kOther;
  bool terminal = false;
  std::string text;                       // everything written
  std::vector<std::string> writes;        // each write on its own
  std::optional<platform::OsError> fail;  // every write fails with this

 private:
  std::string name_;
  std::vector<std::string>& events_;
};

class FakeHost final : public platform::Host {
 public:
  class MemoryFiles;  // defined in the .cc

  FakeHost();

  platform::FileSystem& Files() override { return *files_; }
  platform::StandardStream& Output() override { return out; }
  platform::StandardStream& Errors() override { return err; }
  std::unique_ptr<platform::InputFile> OpenInput() override;
  bool InputIs(const std::string& path) override {
    return input_file && files_->SameFile(*input_file, path);
  }
  std::optional<std::string> Environment(const std::string& name) override {
    auto found = environment.find(name);
    return found != environment.end() ? std::optional<std::string>(found->second) : std::nullopt;
  }
  std::string ProgramName() override { return "chantab"; }
  // Any raising place maps to a fixed offset; no place at all to 0.
  std::uint32_t ImageOffset(const void* code_address) override {
    return code_address != nullptr ? 0x0040A1B2 : 0;
  }
  std::string ToConsoleCodePage(std::string text) override { return text; }
  // Input is there when waited for; at once only with `input_waiting`.
  bool InputReady(int milliseconds) override { return input_waiting || milliseconds != 0; }
  bool ProcessRunning(std::uint64_t id) override { return !ended_processes.contains(id); }

  // The bytes of a file, or nullopt when it does not exist.
  std::optional<std::string> File(const std::string& path) const;

  std::map<std::string, std::string> files;  // path -> content
  std::string input;                         // standard input
  std::optional<std::string> input_file;     // the file standard input reads, if any
  std::map<std::string, std::string> environment;
  // WriteWhole of these paths fails with the error given, before it writes.
  std::map<std::string, platform::OsError> unwritable;
  // WriteWhole writes PATH's new bytes to "PATH.new" first, which takes
  // PATH's place once complete; a write that takes that file past this many
  // bytes writes up to it and fails (EFBIG), and the file is removed.
  std::optional<std::size_t> file_size_limit;
  // Called with PATH once "PATH.new" is complete, before it takes PATH's
  // place: where another program's change to PATH meanwhile is played.
  std::function<void(const std::string&)> before_replace;
  std::vector<std::string> events;  // "open a", "read a", "close a", "create T", "write T 36", ...
  std::size_t read_chunk = 7;       // the most bytes one read gives
  bool input_waiting = false;       // InputReady(0) says more input is there
  std::set<std::uint64_t> ended_processes;
  std::string working_directory = "/work";

  // Failures on demand. `nth` counts from 1.
  struct Fault {
    std::string path;
    int nth = 1;
    platform::OsError error;
  };
  std::vector<Fault> open_faults;   // the nth open of path fails
  std::vector<Fault> read_faults;   // the nth read of path fails
  std::vector<Fault> close_faults;  // the nth close of path (either kind of file) fails
  std::optional<platform::OsError> create_fault;
  // Just before the nth open of path, another program renames a new file
  // holding `content` over it: from then on the name leads to another file.
  struct Replacement {
    std::string path;
    int nth = 1;
    std::string content;
  };
  std::vector<Replacement> replacements;
  std::optional<Fault> write_fault;  // the nth write to path fails
  // The nth read of path throws `exception` instead of reading, as the
  // standard library can (length_error, bad_alloc).
  struct Throw {
    std::string path;
    int nth = 1;
    std::exception_ptr exception;
  };
  std::vector<Throw> read_throws;

  FakeStream out{"stdout", events};
  FakeStream err{"stderr", events};

 private:
  std::unique_ptr<platform::FileSystem> files_;
  std::map<std::string, int> counts_;                 // "open a" -> how many so far
  std::map<std::string, std::uint64_t> generations_;  // path -> replacements so far
  std::multiset<std::string> readers_;                // files open for reading
};

}  // namespace chantab::testing

#endif  // CHANTAB_TESTING_FAKE_HOST_H_
