#include "inspect/files.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/line_reader.h"
#include "driver/compile_in_memory.h"
#include "table/format.h"

namespace chantab::inspect {

using analysis::HexByte;
using analysis::Printable;
using analysis::ReadTableBytes;
using analysis::ShapeProblems;
using analysis::TablePlace;
using analysis::TableReading;

namespace {

constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

// Reads `file` to its end into `content`. A file whose size the system
// tells is read into a buffer of that size, held once; only bytes past it
// (a file that grew meanwhile) make the buffer grow.
bool ReadToEnd(platform::InputFile& file, std::string* content, platform::OsError* error) {
  std::size_t used = content->size();
  if (std::optional<std::uint64_t> size = file.Size()) {
    content->resize(used + static_cast<std::size_t>(*size));
    std::size_t count = 0;
    while (used < content->size()) {
      if (!file.Read(content->data() + used, content->size() - used, &count, error)) {
        content->resize(used);
        return false;
      }
      if (count == 0) {  // shorter than it was: what there is
        content->resize(used);
        return true;
      }
      used += count;
    }
    char probe[1];
    if (!file.Read(probe, sizeof probe, &count, error)) {
      return false;
    }
    if (count == 0) {
      return true;
    }
    content->push_back(probe[0]);
    used = content->size();
  }
  std::size_t count = 0;
  do {
    content->resize(used + kBlockSize);
    bool read = file.Read(content->data() + used, kBlockSize, &count, error);
    used += read ? count : 0;
    content->resize(used);
    if (!read) {
      return false;
    }
  } while (count > 0);
  return true;
}

}  // namespace

std::string ReasonOf(const platform::OsError& error) {
  if (!error.text.empty()) {
    return Printable(error.text);
  }
  if (error.meaning == platform::ErrorMeaning::kNoStandardOutput) {
    return "the stream is closed";
  }
  return "system error " + std::to_string(error.code);
}

std::optional<std::string> ReadInput(Invocation& call, const std::string& path,
                                     std::optional<platform::FileStamp>* stamp) {
  platform::OsError error;
  std::unique_ptr<platform::InputFile> file =
      path == "-" ? call.host.OpenInput() : call.host.Files().OpenForReading(path, &error);
  if (!file && call.host.Files().HeldElsewhere(error)) {
    Complain(call.err, Printable(path), "another program is writing the file");
    return std::nullopt;
  }
  std::string content;
  try {
    // Taken first: a change while it is read is then a change since.
    if (file && stamp != nullptr) {
      *stamp = file->Stamp();
    }
    if (!file || !ReadToEnd(*file, &content, &error) || !file->Close(&error)) {
      Complain(call.err, Printable(path), ReasonOf(error));
      return std::nullopt;
    }
  } catch (const std::bad_alloc&) {
    Complain(call.err, Printable(path), "too big to be held in memory");
    return std::nullopt;
  } catch (const std::length_error&) {
    Complain(call.err, Printable(path), "too big to be held in memory");
    return std::nullopt;
  }
  return content;
}

std::string TablePath(const Invocation& call) {
  return call.operands.empty() ? std::string(table::kFileName) : call.operands.front();
}

std::optional<std::string> ReadTable(Invocation& call, const std::string& path) {
  std::optional<std::string> bytes = ReadInput(call, path);
  if (!bytes) {
    return std::nullopt;
  }
  TableReading reading = ReadTableBytes(*bytes);
  switch (reading.kind) {
    case TableReading::Kind::kTable:
      return bytes;
    case TableReading::Kind::kDescription:
      return std::move(reading.bytes_or_reason);
    case TableReading::Kind::kRefused:
      break;
  }
  Complain(call.err, Printable(path), reading.bytes_or_reason);
  return std::nullopt;
}

std::optional<table::DecodedTable> LoadTable(Invocation& call, const std::string& path) {
  std::optional<std::string> bytes = ReadTable(call, path);
  if (!bytes) {
    return std::nullopt;
  }
  return table::DecodeTable(*bytes);
}

std::optional<table::DecodedTable> LoadRecords(Invocation& call, const std::string& path) {
  std::optional<table::DecodedTable> table = LoadTable(call, path);
  if (!table) {
    return std::nullopt;
  }
  std::vector<std::string> notes = ShapeProblems(*table);
  for (const table::ForeignByte& foreign : table->foreign_bytes) {
    notes.push_back(TablePlace(foreign.offset) + ": " + HexByte(foreign.found) +
                    " where chantab writes " + HexByte(foreign.expected) +
                    ": not a table chantab wrote");
  }
  for (const std::string& note : notes) {
    Warn(call.err, Printable(path), note);
  }
  return table;
}

bool ReadsOutput(Invocation& call, const std::string& output, const std::string& input) {
  if (output == "-") {
    return false;
  }
  return input == "-" ? call.host.InputIs(output) : call.host.Files().SameFile(input, output);
}

namespace {

// Why a file was not written: a folder where no file can be made is named,
// as the file itself may well be writable.
std::string WriteFailure(const platform::OsError& error) {
  if (!error.folder.empty()) {
    return "cannot write in " + Printable(error.folder) + ": " + ReasonOf(error);
  }
  return "cannot be written: " + ReasonOf(error);
}

}  // namespace

bool WriteOutput(Invocation& call, const std::string& path, std::string_view bytes) {
  if (path == "-") {
    call.out << bytes;
    return true;  // a failure on standard output is reported once, at the end
  }
  platform::OsError error;
  if (!call.host.Files().WriteWhole(path, bytes, &error)) {
    Complain(call.err, Printable(path), WriteFailure(error));
    return false;
  }
  return true;
}

bool ReplaceRead(Invocation& call, const std::string& path, const platform::FileStamp& read,
                 std::string_view bytes, std::string_view doing) {
  platform::OsError error;
  bool changed = false;
  if (call.host.Files().WriteWholeIfUnchanged(path, bytes, read, &changed, &error)) {
    return true;
  }
  Complain(call.err, Printable(path),
           changed ? "changed while being " + std::string(doing) + ": left as it is"
                   : WriteFailure(error));
  return false;
}

}  // namespace chantab::inspect
