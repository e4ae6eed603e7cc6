#include "driver/run.h"

#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "description/classify.h"
#include "description/line_reader.h"
#include "description/line_rules.h"
#include "driver/checks.h"
#include "driver/command_line.h"
#include "driver/os_failures.h"
#include "driver/standard_output.h"
#include "listing/listing_line.h"
#include "report/failure.h"
#include "report/report.h"
#include "table/format.h"

namespace chantab {
namespace {

// Closes `file` and lets it go; false when the system says the close failed.
template <class File>
bool Release(std::unique_ptr<File>& file, platform::OsError* error) {
  bool closed = file->Close(error);
  file.reset();
  return closed;
}

// Lets `file` go, if held, whatever the system says to the close.
template <class File>
void ReleaseQuietly(std::unique_ptr<File>& file) {
  if (file) {
    platform::OsError ignored;
    Release(file, &ignored);
  }
}

// The description file, held from the first open to the end of the run.
class DescriptionFile final : public description::ByteSource {
 public:
  explicit DescriptionFile(platform::FileSystem& files) : files_(files) {}

  // `before`: the file that an earlier open of `path` read, which the name
  // must still lead to.
  void Open(const std::string& path, std::optional<platform::FileIdentity> before = std::nullopt) {
    path_ = path;
    platform::OsError error;
    file_ = before ? files_.OpenAgainForReading(path_, before, &error)
                   : files_.OpenForReading(path_, &error);
    if (!file_) {
      Raise(InOutErrorFrom(error));
    }
  }

  // Reading starts again at the first byte; nothing read before is kept.
  // The name must still lead to the file the name pass read: a file renamed
  // over it in between would give the table the name of one file and the
  // records of another.
  void Reopen() {
    std::optional<platform::FileIdentity> first = file_->Identity();
    Close();
    Open(path_, first);
  }

  std::size_t Read(char* buffer, std::size_t capacity) override {
    std::size_t count = 0;
    platform::OsError error;
    if (!file_->Read(buffer, capacity, &count, &error)) {
      Raise(InOutErrorFrom(error));
    }
    return count;
  }

  void Close() {
    platform::OsError error;
    if (!Release(file_, &error)) {
      Raise(InOutErrorFrom(error));
    }
  }

  void CloseQuietly() { ReleaseQuietly(file_); }

 private:
  platform::FileSystem& files_;
  std::string path_;
  std::unique_ptr<platform::InputFile> file_;
};

// "Tavro.dat", held without sharing from its creation to the end of the
// record pass. Every write goes straight to the system.
class TableFile {
 public:
  explicit TableFile(platform::FileSystem& files) : files_(files) {}

  void Create() {
    platform::OsError error;
    file_ = files_.CreateExclusive(table::kFileName, &error);
    if (!file_) {
      Raise(CreateError(files_.FullPath(table::kFileName), error));
    }
  }

  // A table that could not be written must not pass for a complete one.
  void Write(std::string_view bytes) {
    platform::OsError error;
    if (!file_->Write(bytes, &error)) {
      Raise(EWriteError("Stream write error"));
    }
  }

  // A close that fails may have lost what the writes handed over, so it is
  // reported like a failed write.
  void Close() {
    platform::OsError error;
    if (!Release(file_, &error)) {
      Raise(EWriteError("Stream write error"));
    }
  }

  void CloseQuietly() { ReleaseQuietly(file_); }

 private:
  platform::FileSystem& files_;
  std::unique_ptr<platform::OutputFile> file_;
};

// The files of a run, released in a fixed order: the table, then the
// description, whichever way the run ends.
struct OpenFiles {
  explicit OpenFiles(platform::FileSystem& files) : description(files), table(files) {}
  ~OpenFiles() { CloseQuietly(); }
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  void CloseQuietly() {
    table.CloseQuietly();
    description.CloseQuietly();
  }

  DescriptionFile description;
  TableFile table;
};

int Stop(Check check, StandardOutput& out) {
  CheckOutcome outcome = OutcomeOf(check);
  out.WriteLine(outcome.message);
  return outcome.status;
}

// Reads lines until one gives a table name that is not empty.
std::string NamePass(DescriptionFile& file, std::span<char> block) {
  description::LineReader reader(file, block);
  std::string name;
  do {
    description::Line line = reader.ReadLine();
    if (std::optional<std::string> candidate = description::NameCandidate(line.text)) {
      name = std::move(*candidate);
    }
  } while (name.empty() && !reader.AtEnd());
  return name;
}

int Compile(const std::vector<std::string>& arguments, std::span<char> block, OpenFiles& files,
            StandardOutput& out) {
  if (arguments.empty()) {
    return Stop(Check::kMissingFilename, out);
  }
  files.description.Open(arguments[0]);
  // One read block for both passes, allocated without zeroing: a run pays
  // only for the pages its file fills.
  std::unique_ptr<char[]> own_block;
  if (block.empty()) {
    own_block.reset(new char[description::LineReader::kBlockSize]);
    block = std::span<char>(own_block.get(), description::LineReader::kBlockSize);
  }
  std::string name = NamePass(files.description, block);
  if (name.empty()) {
    return Stop(Check::kMissingName, out);
  }
  if (name.size() > table::kMaxNameLength) {
    return Stop(Check::kNameTooLong, out);
  }

  files.table.Create();
  table::HeaderBlockABytes block_a = table::HeaderBlockA();
  files.table.Write(std::string_view(block_a.data(), block_a.size()));
  table::HeaderBlockBBytes block_b = table::HeaderBlockB(name);
  files.table.Write(std::string_view(block_b.data(), block_b.size()));
  table::ChannelRecord record;
  files.description.Reopen();

  const bool listing = arguments.size() >= 2;
  description::LineReader reader(files.description, block);
  do {
    description::NumberLine line = description::ApplyRecordRule(reader.ReadLine().text);
    switch (line.result) {
      case description::NumberLine::Result::kIgnored:
        continue;
      case description::NumberLine::Result::kConversionError:
        return Stop(Check::kConversionError, out);
      case description::NumberLine::Result::kTooManyNumbers:
        return Stop(Check::kTooManyNumbers, out);
      case description::NumberLine::Result::kNumbers:
        break;
    }
    description::ApplyNumberLine(std::span(line.values.data(), line.count), record);
    if (listing) {
      out.WriteLine(listing::ListingText(record).view());
    }
    table::RecordBytes bytes = table::EncodeRecord(record);
    files.table.Write(std::string_view(bytes.data(), bytes.size()));
    record.index = table::NextIndex(record.index);
  } while (!reader.AtEnd());

  files.table.Close();
  files.description.Close();
  return kExitSuccess;
}

// The host's error stream, written in the console's code page. What the
// system answers is ignored: a report that cannot be written is lost.
class ErrorStream final : public ReportStream {
 public:
  explicit ErrorStream(platform::Host& host) : host_(host) {}
  void Write(std::string_view bytes) override {
    platform::OsError ignored;
    host_.Errors().Write(host_.ToConsoleCodePage(std::string(bytes)), &ignored);
  }

 private:
  platform::Host& host_;
};

void Report(const Exception& failure, platform::Host& host) {
  std::string module = host.ProgramName();
  ErrorStream stream(host);
  WriteReport({failure.ClassName(), failure.message(), module, host.ImageOffset(failure.place())},
              stream);
}

// Ends a run that a platform failure stopped: the files are closed in their
// order, standard output is handed over, then the report is written.
int Fail(const Exception& failure, OpenFiles& files, StandardOutput& out, platform::Host& host) {
  files.CloseQuietly();
  try {
    out.Flush();
  } catch (const Exception& flush_failure) {
    Report(flush_failure, host);
    return kExitFailure;
  }
  Report(failure, host);
  return kExitFailure;
}

[[gnu::noinline]] EOutOfMemory OutOfMemory() {
  EOutOfMemory failure("Out of memory");
#ifndef __EMSCRIPTEN__  // as in Raise()
  failure.set_place(__builtin_return_address(0));
#endif
  return failure;
}

}  // namespace

int RunChantab(const std::vector<std::string>& arguments, platform::Host& host,
               std::span<char> read_block) {
  StandardOutput out(host.Output());
  OpenFiles files(host.Files());
  try {
    int status = Compile(CountedArguments(arguments), read_block, files, out);
    // After a check the files are still held. The check ends the run as the
    // end of the process would: what is held is let go without a word, the
    // table first, and only standard output can still fail.
    files.CloseQuietly();
    // Text the system refuses at the end is a failure too: the caller asked for it.
    out.Flush();
    return status;
  } catch (const Exception& failure) {
    return Fail(failure, files, out, host);
  } catch (const std::bad_alloc&) {
    return Fail(OutOfMemory(), files, out, host);
  } catch (const std::length_error&) {  // a line longer than a string can hold
    return Fail(OutOfMemory(), files, out, host);
  } catch (const std::exception& unexpected) {
    return Fail(Exception(unexpected.what()), files, out, host);
  }
}

int ReportEscaped(const std::exception* failure, platform::Host& host) noexcept {
  try {
    if (const auto* known = dynamic_cast<const Exception*>(failure)) {
      Report(*known, host);
    } else if (dynamic_cast<const std::bad_alloc*>(failure) != nullptr) {
      Report(EOutOfMemory("Out of memory"), host);
    } else {
      Report(Exception(failure != nullptr ? failure->what() : "Unknown failure"), host);
    }
  } catch (...) {  // not even the report could be written: the status must still come out
  }
  return kExitFailure;
}

}  // namespace chantab
