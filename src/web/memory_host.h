// The page's host: the working directory is a map of file names to bytes,
// standard input is bytes given beforehand, the standard streams are
// captured. What a run leaves behind is read back from the same fields.
// Errors carry Linux's numbers and wording, so that the messages and
// statuses are those of the Linux programs.
#ifndef CHANTAB_WEB_MEMORY_HOST_H_
#define CHANTAB_WEB_MEMORY_HOST_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace chantab::web {

class MemoryStream final : public platform::StandardStream {
 public:
  Kind GetKind() override { return Kind::kOther; }
  bool IsTerminal() override { return false; }
  bool Write(std::string_view written, platform::OsError* error) override;

  std::string bytes;  // everything written
};

class MemoryHost final : public platform::Host {
 public:
  // `program`: the name the failure report gives the module.
  MemoryHost(std::string program, std::map<std::string, std::string> initial,
             std::string standard_input);
  ~MemoryHost() override;
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  platform::FileSystem& Files() override;
  platform::StandardStream& Output() override { return output; }
  platform::StandardStream& Errors() override { return errors; }
  std::unique_ptr<platform::InputFile> OpenInput() override;
  // Standard input is bytes handed over, no file.
  bool InputIs(const std::string& /*path*/) override { return false; }
  // The page sets no variable: no NO_COLOR, and no terminal to colour either.
  std::optional<std::string> Environment(const std::string& /*name*/) override {
    return std::nullopt;
  }
  std::string ProgramName() override { return program_; }
  // There is no program image in the page, and no code address is taken
  // there (see report/failure.h): the report says 00000000.
  std::uint32_t ImageOffset(const void* /*code_address*/) override { return 0; }
  std::string ToConsoleCodePage(std::string text) override { return text; }

  // The working directory, by names relative to it: the files before the
  // run, and after it what the run wrote.
  std::map<std::string, std::string> files;
  std::string input;  // standard input
  MemoryStream output;
  MemoryStream errors;

 private:
  class Directory;
  std::string program_;
  std::unique_ptr<Directory> directory_;
};

// `path` as a name in the working directory: "./" steps, repeated and
// leading slashes dropped (the working directory is the root). Empty for the
// directory itself.
std::string NormalPath(const std::string& path);

}  // namespace chantab::web

#endif  // CHANTAB_WEB_MEMORY_HOST_H_
