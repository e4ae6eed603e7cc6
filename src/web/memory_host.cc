#include "web/memory_host.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace chantab::web {
namespace {

using platform::ErrorMeaning;
using platform::OsError;

// Linux's numbers and wording for the errors a run in memory can meet.
OsError NotFound(ErrorMeaning meaning) {
  return {2, meaning, "No such file or directory"};
}
OsError NotADirectory() {
  return {20, ErrorMeaning::kPathNotFound, "Not a directory"};
}
OsError IsADirectory() {
  return {21, ErrorMeaning::kOther, "Is a directory"};
}
// What a lock held by another opener answers.
OsError WouldBlock() {
  return {11, ErrorMeaning::kOther, "Resource temporarily unavailable"};
}

class ReaderOf final : public platform::InputFile {
 public:
  // `bytes` must outlive the reader; `release` runs once, at the close.
  ReaderOf(const std::string* bytes, std::function<void()> release)
      : bytes_(bytes), release_(std::move(release)) {}
  ~ReaderOf() override { Release(); }
  ReaderOf(const ReaderOf&) = delete;
  ReaderOf& operator=(const ReaderOf&) = delete;

  bool Read(char* buffer, std::size_t capacity, std::size_t* count, OsError* error) override {
    if (bytes_ == nullptr) {  // a directory opens, but does not read
      *error = IsADirectory();
      return false;
    }
    // A file replaced meanwhile (WriteWhole) may be shorter than what was read.
    position_ = std::min(position_, bytes_->size());
    *count = std::min(capacity, bytes_->size() - position_);
    std::copy_n(bytes_->data() + position_, *count, buffer);
    position_ += *count;
    return true;
  }
  bool Close(OsError* /*error*/) override {
    Release();
    return true;
  }
  std::optional<std::uint64_t> Size() override {
    return bytes_ != nullptr ? std::optional<std::uint64_t>(bytes_->size()) : std::nullopt;
  }

 private:
  void Release() {
    if (release_) {
      release_();
      release_ = nullptr;
    }
  }

  const std::string* bytes_;
  std::size_t position_ = 0;
  std::function<void()> release_;
};

class WriterOf final : public platform::OutputFile {
 public:
  WriterOf(std::string& bytes, std::function<void()> release)
      : bytes_(bytes), release_(std::move(release)) {}
  ~WriterOf() override { Release(); }
  WriterOf(const WriterOf&) = delete;
  WriterOf& operator=(const WriterOf&) = delete;

  bool Write(std::string_view bytes, OsError* /*error*/) override {
    bytes_ += bytes;
    return true;
  }
  bool Close(OsError* /*error*/) override {
    Release();
    return true;
  }

 private:
  void Release() {
    if (release_) {
      release_();
      release_ = nullptr;
    }
  }

  std::string& bytes_;
  std::function<void()> release_;
};

}  // namespace

bool MemoryStream::Write(std::string_view written, OsError* /*error*/) {
  bytes += written;
  return true;
}

std::string NormalPath(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string step = path.substr(start, end - start);
    if (!step.empty() && step != ".") {
      steps.push_back(std::move(step));
    }
    start = end + 1;
  }
  std::string name;
  for (const std::string& step : steps) {
    name += name.empty() ? "" : "/";
    name += step;
  }
  return name;
}

// The files of the host, seen as a tree: a directory is any name that files
// lie under. Locks as the Linux host takes them: shared for reading,
// exclusive for the table.
class MemoryHost::Directory final : public platform::FileSystem {
 public:
  explicit Directory(MemoryHost& host) : host_(host) {}

  std::unique_ptr<platform::InputFile> OpenForReading(const std::string& path,
                                                      OsError* error) override {
    std::optional<std::string> name = Resolve(path, error);
    if (!name) {
      return nullptr;
    }
    if (IsDirectory(*name)) {
      return std::make_unique<ReaderOf>(nullptr, nullptr);
    }
    auto found = host_.files.find(*name);
    if (found == host_.files.end()) {
      *error = NotFound(ErrorMeaning::kFileNotFound);
      return nullptr;
    }
    if (writers_.contains(*name)) {
      *error = WouldBlock();
      return nullptr;
    }
    readers_.insert(*name);
    return std::make_unique<ReaderOf>(&found->second,
                                      [this, n = *name] { readers_.erase(readers_.find(n)); });
  }

  std::unique_ptr<platform::OutputFile> CreateExclusive(const std::string& path,
                                                        OsError* error) override {
    std::optional<std::string> name = Resolve(path, error);
    if (!name) {
      return nullptr;
    }
    if (IsDirectory(*name)) {
      *error = IsADirectory();
      return nullptr;
    }
    std::string& bytes = host_.files[*name];  // created before the lock, as open(O_CREAT) does
    if (readers_.contains(*name) || writers_.contains(*name)) {
      *error = WouldBlock();
      return nullptr;
    }
    bytes.clear();
    writers_.insert(*name);
    return std::make_unique<WriterOf>(bytes, [this, n = *name] { writers_.erase(n); });
  }

  std::string FullPath(const std::string& relative) override {
    return relative.starts_with('/') ? relative : "/" + relative;
  }

  bool WriteWhole(const std::string& path, std::string_view bytes, OsError* error) override {
    std::optional<std::string> name = Resolve(path, error);
    if (!name) {
      // The new file is made beside the one it replaces: it is the folder
      // that fails, as on Linux.
      if (std::size_t slash = path.rfind('/'); slash != std::string::npos) {
        error->folder = slash == 0 ? "/" : path.substr(0, slash);
      }
      return false;
    }
    if (IsDirectory(*name)) {
      *error = IsADirectory();
      return false;
    }
    host_.files[*name] = bytes;
    return true;
  }

  bool SameFile(const std::string& first, const std::string& second) override {
    OsError ignored;
    std::optional<std::string> a = Resolve(first, &ignored);
    std::optional<std::string> b = Resolve(second, &ignored);
    return a && b && *a == *b && (host_.files.contains(*a) || IsDirectory(*a));
  }

 private:
  bool IsDirectory(const std::string& name) const {
    if (name.empty()) {
      return true;
    }
    auto after = host_.files.lower_bound(name + "/");
    return after != host_.files.end() && after->first.starts_with(name + "/");
  }

  // The name of `path` in the map, or nullopt with *error set when a folder
  // on the way is missing or is a file, as Linux resolves a path.
  std::optional<std::string> Resolve(const std::string& path, OsError* error) const {
    if (path.empty()) {
      *error = NotFound(ErrorMeaning::kFileNotFound);
      return std::nullopt;
    }
    std::string name = NormalPath(path);
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      std::string folder = name.substr(0, slash);
      if (host_.files.contains(folder)) {
        *error = NotADirectory();
        return std::nullopt;
      }
      if (!IsDirectory(folder)) {
        *error = NotFound(ErrorMeaning::kPathNotFound);
        return std::nullopt;
      }
    }
    // A name that ends in a slash must be a directory.
    if (path.ends_with('/') && !IsDirectory(name)) {
      *error = host_.files.contains(name) ? NotADirectory() : NotFound(ErrorMeaning::kPathNotFound);
      return std::nullopt;
    }
    return name;
  }

  MemoryHost& host_;
  std::multiset<std::string> readers_;
  std::set<std::string> writers_;
};

MemoryHost::MemoryHost(std::string program, std::map<std::string, std::string> initial,
                       std::string standard_input)
    : files(std::move(initial)),
      input(std::move(standard_input)),
      program_(std::move(program)),
      directory_(std::make_unique<Directory>(*this)) {}

MemoryHost::~MemoryHost() = default;

platform::FileSystem& MemoryHost::Files() {
  return *directory_;
}

std::unique_ptr<platform::InputFile> MemoryHost::OpenInput() {
  return std::make_unique<ReaderOf>(&input, nullptr);
}

}  // namespace chantab::web
