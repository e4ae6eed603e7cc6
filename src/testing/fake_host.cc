#include "testing/fake_host.h"

#include <algorithm>
#include <exception>

namespace chantab::testing {
namespace {

using platform::OsError;

const OsError* Due(const std::vector<FakeHost::Fault>& faults, const std::string& path, int count) {
  for (const FakeHost::Fault& fault : faults) {
    if (fault.path == path && fault.nth == count) {
      return &fault.error;
    }
  }
  return nullptr;
}

}  // namespace

bool FakeStream::Write(std::string_view bytes, platform::OsError* error) {
  events_.push_back("write " + name_);
  if (fail) {
    *error = *fail;
    return false;
  }
  text += bytes;
  writes.emplace_back(bytes);
  return true;
}

class FakeHost::MemoryFiles final : public platform::FileSystem {
 public:
  explicit MemoryFiles(FakeHost& host) : host_(host) {}

  std::unique_ptr<platform::InputFile> OpenForReading(const std::string& path,
                                                      OsError* error) override;
  // As the POSIX host: ESTALE when the name leads to another file by now.
  std::unique_ptr<platform::InputFile> OpenAgainForReading(
      const std::string& path, std::optional<platform::FileIdentity> before,
      OsError* error) override {
    std::unique_ptr<platform::InputFile> file = OpenForReading(path, error);
    if (file && before && file->Identity() != before) {
      *error = OsError{116, platform::ErrorMeaning::kOther, "Stale file handle"};
      return nullptr;
    }
    return file;
  }
  std::unique_ptr<platform::OutputFile> CreateExclusive(const std::string& path,
                                                        OsError* error) override;
  std::string FullPath(const std::string& relative) override {
    return relative.starts_with('/') ? relative : host_.working_directory + "/" + relative;
  }
  bool WriteWhole(const std::string& path, std::string_view bytes, OsError* error) override {
    return Replace(path, bytes, nullptr, nullptr, error);
  }
  bool WriteWholeIfUnchanged(const std::string& path, std::string_view bytes,
                             const platform::FileStamp& read, bool* changed,
                             OsError* error) override {
    return Replace(path, bytes, &read, changed, error);
  }
  bool Replace(const std::string& path, std::string_view bytes, const platform::FileStamp* read,
               bool* changed, OsError* error);
  bool SameFile(const std::string& first, const std::string& second) override {
    return host_.files.contains(first) && FullPath(first) == FullPath(second);
  }

  int Count(const std::string& what) { return ++host_.counts_[what]; }
  // False, with *error filled, when this close of `path` is to fail.
  bool CloseSucceeds(const std::string& path, OsError* error) {
    if (const OsError* fault = Due(host_.close_faults, path, Count("close " + path))) {
      *error = *fault;
      return false;
    }
    return true;
  }
  void AddReader(const std::string& path) { host_.readers_.insert(path); }
  void RemoveReader(const std::string& path) { host_.readers_.erase(host_.readers_.find(path)); }

  FakeHost& host_;
};

namespace {

// A file's content stands for its identity and last change.
platform::FileStamp StampOf(const std::string& content) {
  return {{0, 0}, content.size(), static_cast<std::int64_t>(std::hash<std::string>{}(content))};
}

class FakeInput final : public platform::InputFile {
 public:
  // `generation`: which of the files that have borne this name it is.
  FakeInput(FakeHost::MemoryFiles& files, std::string path, std::uint64_t generation)
      : files_(files), path_(std::move(path)), generation_(generation) {
    files_.AddReader(path_);
  }
  FakeInput(const FakeInput&) = delete;
  FakeInput& operator=(const FakeInput&) = delete;
  ~FakeInput() override {
    if (open_) {
      Release();
    }
  }

  bool Read(char* buffer, std::size_t capacity, std::size_t* count, OsError* error) override {
    FakeHost& host = files_.host_;
    host.events.push_back("read " + path_);
    int nth = files_.Count("read " + path_);
    for (const FakeHost::Throw& due : host.read_throws) {
      if (due.path == path_ && due.nth == nth) {
        std::rethrow_exception(due.exception);
      }
    }
    if (const OsError* fault = Due(host.read_faults, path_, nth)) {
      *error = *fault;
      return false;
    }
    const std::string& content = host.files[path_];
    std::size_t n = std::min({capacity, host.read_chunk, content.size() - position_});
    std::copy_n(content.data() + position_, n, buffer);
    position_ += n;
    *count = n;
    return true;
  }

  bool Close(OsError* error) override {
    Release();
    return files_.CloseSucceeds(path_, error);
  }

  std::optional<std::uint64_t> Size() override { return files_.host_.files[path_].size(); }
  std::optional<platform::FileStamp> Stamp() override { return StampOf(files_.host_.files[path_]); }

  std::optional<platform::FileIdentity> Identity() override {
    return platform::FileIdentity{0, generation_};
  }

 private:
  void Release() {
    open_ = false;
    FakeHost& host = files_.host_;
    host.events.push_back("close " + path_);
    files_.RemoveReader(path_);
  }

  FakeHost::MemoryFiles& files_;
  std::string path_;
  std::uint64_t generation_;
  std::size_t position_ = 0;
  bool open_ = true;
};

class FakeOutput final : public platform::OutputFile {
 public:
  FakeOutput(FakeHost::MemoryFiles& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  ~FakeOutput() override {
    if (open_) {
      Release();
    }
  }

  bool Write(std::string_view bytes, OsError* error) override {
    FakeHost& host = files_.host_;
    host.events.push_back("write " + path_ + " " + std::to_string(bytes.size()));
    int count = files_.Count("write " + path_);
    if (host.write_fault && host.write_fault->path == path_ && host.write_fault->nth == count) {
      *error = host.write_fault->error;
      return false;
    }
    host.files[path_] += bytes;
    return true;
  }

  bool Close(OsError* error) override {
    Release();
    return files_.CloseSucceeds(path_, error);
  }

 private:
  void Release() {
    open_ = false;
    files_.host_.events.push_back("close " + path_);
  }

  FakeHost::MemoryFiles& files_;
  std::string path_;
  bool open_ = true;
};

}  // namespace

std::unique_ptr<platform::InputFile> FakeHost::MemoryFiles::OpenForReading(const std::string& path,
                                                                           OsError* error) {
  int nth = Count("open " + path);
  for (const FakeHost::Replacement& replacement : host_.replacements) {
    if (replacement.path == path && replacement.nth == nth) {
      host_.events.push_back("replace " + path);
      host_.files[path] = replacement.content;
      ++host_.generations_[path];
    }
  }
  host_.events.push_back("open " + path);
  if (const OsError* fault = Due(host_.open_faults, path, nth)) {
    *error = *fault;
    return nullptr;
  }
  if (!host_.files.contains(path)) {
    *error = OsError{2, platform::ErrorMeaning::kFileNotFound, "No such file or directory"};
    return nullptr;
  }
  return std::make_unique<FakeInput>(*this, path, host_.generations_[path]);
}

std::unique_ptr<platform::OutputFile> FakeHost::MemoryFiles::CreateExclusive(
    const std::string& path, OsError* error) {
  host_.events.push_back("create " + path);
  if (host_.create_fault) {
    *error = *host_.create_fault;
    return nullptr;
  }
  if (host_.readers_.contains(path)) {  // held by a reader: no sharing
    *error = OsError{11, platform::ErrorMeaning::kOther, "Resource temporarily unavailable"};
    return nullptr;
  }
  host_.files[path].clear();
  return std::make_unique<FakeOutput>(*this, path);
}

namespace {

// Standard input: its bytes in reads of at most `read_chunk`, with no size.
class FakeStandardInput final : public platform::InputFile {
 public:
  explicit FakeStandardInput(FakeHost& host) : host_(host) {}

  bool Read(char* buffer, std::size_t capacity, std::size_t* count, OsError* /*error*/) override {
    host_.events.push_back("read stdin");
    std::size_t n = std::min({capacity, host_.read_chunk, host_.input.size() - position_});
    std::copy_n(host_.input.data() + position_, n, buffer);
    position_ += n;
    *count = n;
    return true;
  }
  bool Close(OsError* /*error*/) override { return true; }
  std::optional<std::uint64_t> Size() override { return std::nullopt; }

 private:
  FakeHost& host_;
  std::size_t position_ = 0;
};

}  // namespace

bool FakeHost::MemoryFiles::Replace(const std::string& path, std::string_view bytes,
                                    const platform::FileStamp* read, bool* changed,
                                    OsError* error) {
  if (changed != nullptr) {
    *changed = false;
  }
  if (auto found = host_.unwritable.find(path); found != host_.unwritable.end()) {
    host_.events.push_back("write whole " + path);
    *error = found->second;
    return false;
  }
  const std::string temporary = path + ".new";
  host_.events.push_back("create " + temporary);
  std::string& content = host_.files[temporary];
  host_.events.push_back("write " + temporary + " " + std::to_string(bytes.size()));
  content = bytes;
  bool kept = true;
  if (host_.file_size_limit && bytes.size() > *host_.file_size_limit) {
    content.resize(*host_.file_size_limit);
    *error = OsError{27, platform::ErrorMeaning::kOther, "File too large"};
    kept = false;
  } else if (host_.write_fault && host_.write_fault->path == temporary &&
             host_.write_fault->nth == Count("write " + temporary)) {
    *error = host_.write_fault->error;
    kept = false;
  }
  host_.events.push_back("close " + temporary);
  OsError close_error;
  if (!CloseSucceeds(temporary, &close_error) && kept) {  // the first failure is the one told
    *error = close_error;
    kept = false;
  }
  if (kept && host_.before_replace) {
    host_.before_replace(path);
  }
  if (kept && read != nullptr) {
    auto now = host_.files.find(path);
    if (now == host_.files.end() || StampOf(now->second) != *read) {
      *changed = true;
      kept = false;
    }
  }
  if (!kept) {
    host_.events.push_back("remove " + temporary);
    host_.files.erase(temporary);
    return false;
  }
  host_.events.push_back("rename " + temporary + " " + path);
  host_.files[path] = std::move(content);
  host_.files.erase(temporary);
  return true;
}

std::unique_ptr<platform::InputFile> FakeHost::OpenInput() {
  return std::make_unique<FakeStandardInput>(*this);
}

FakeHost::FakeHost() : files_(std::make_unique<MemoryFiles>(*this)) {}

std::optional<std::string> FakeHost::File(const std::string& path) const {
  auto found = files.find(path);
  if (found == files.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace chantab::testing
