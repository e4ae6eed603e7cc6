#include "driver/compile_in_memory.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "driver/run.h"
#include "platform/platform.h"
#include "table/format.h"

namespace chantab {
namespace {

constexpr char kDescriptionName[] = "description";

class MemoryInput final : public platform::InputFile {
 public:
  explicit MemoryInput(std::string_view bytes) : rest_(bytes) {}

  bool Read(char* buffer, std::size_t capacity, std::size_t* count,
            platform::OsError* /*error*/) override {
    *count = std::min(capacity, rest_.size());
    std::copy_n(rest_.data(), *count, buffer);
    rest_.remove_prefix(*count);
    return true;
  }
  bool Close(platform::OsError* /*error*/) override { return true; }
  std::optional<std::uint64_t> Size() override { return rest_.size(); }

 private:
  std::string_view rest_;
};

class MemoryOutput final : public platform::OutputFile {
 public:
  explicit MemoryOutput(std::string& bytes) : bytes_(bytes) {}

  bool Write(std::string_view bytes, platform::OsError* /*error*/) override {
    bytes_ += bytes;
    return true;
  }
  bool Close(platform::OsError* /*error*/) override { return true; }

 private:
  std::string& bytes_;
};

class MemoryStream final : public platform::StandardStream {
 public:
  Kind GetKind() override { return Kind::kOther; }
  bool IsTerminal() override { return false; }
  bool Write(std::string_view bytes, platform::OsError* /*error*/) override {
    text += bytes;
    return true;
  }

  std::string text;
};

// The description is the only file there is; the table is made in memory.
class MemoryFiles final : public platform::FileSystem {
 public:
  explicit MemoryFiles(std::string_view description) : description_(description) {}

  std::unique_ptr<platform::InputFile> OpenForReading(const std::string& path,
                                                      platform::OsError* error) override {
    if (path != kDescriptionName) {
      *error = {2, platform::ErrorMeaning::kFileNotFound, "No such file or directory"};
      return nullptr;
    }
    return std::make_unique<MemoryInput>(description_);
  }

  std::unique_ptr<platform::OutputFile> CreateExclusive(const std::string& path,
                                                        platform::OsError* error) override {
    if (path != table::kFileName) {
      *error = {13, platform::ErrorMeaning::kAccessDenied, "Permission denied"};
      return nullptr;
    }
    table.emplace();
    return std::make_unique<MemoryOutput>(*table);
  }

  std::string FullPath(const std::string& relative) override { return relative; }
  // The compiler writes its table by CreateExclusive only.
  bool WriteWhole(const std::string& /*path*/, std::string_view /*bytes*/,
                  platform::OsError* error) override {
    *error = {13, platform::ErrorMeaning::kAccessDenied, "Permission denied"};
    return false;
  }
  bool SameFile(const std::string& first, const std::string& second) override {
    return first == second;
  }

  std::optional<std::string> table;

 private:
  std::string_view description_;
};

class MemoryHost final : public platform::Host {
 public:
  explicit MemoryHost(std::string_view description) : files_(description) {}

  platform::FileSystem& Files() override { return files_; }
  platform::StandardStream& Output() override { return out_; }
  platform::StandardStream& Errors() override { return err_; }
  std::unique_ptr<platform::InputFile> OpenInput() override {
    return std::make_unique<MemoryInput>(std::string_view());
  }
  bool InputIs(const std::string& /*path*/) override { return false; }
  std::optional<std::string> Environment(const std::string& /*name*/) override {
    return std::nullopt;
  }
  std::string ProgramName() override { return "chantab"; }
  std::uint32_t ImageOffset(const void* /*code_address*/) override { return 0; }
  std::string ToConsoleCodePage(std::string text) override { return text; }

  Compiled Result(int status) && {
    return {status, std::move(files_.table), std::move(out_.text), std::move(err_.text)};
  }

 private:
  MemoryFiles files_;
  MemoryStream out_;
  MemoryStream err_;
};

}  // namespace

Compiled CompileInMemory(std::string_view description, bool listing) {
  MemoryHost host(description);
  std::vector<std::string> arguments = {kDescriptionName};
  if (listing) {
    arguments.emplace_back("list");
  }
  int status = RunChantab(arguments, host);
  return std::move(host).Result(status);
}

}  // namespace chantab
