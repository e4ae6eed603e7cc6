#include "inspect/files.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

#include "description/line_reader.h"
#include "driver/compile_in_memory.h"
#include "inspect/text.h"
#include "table/format.h"

namespace chantab::inspect {
namespace {

constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

// Reads `file` to its end into `content`.
bool ReadToEnd(platform::InputFile& file, std::string* content, platform::OsError* error) {
  if (std::optional<std::uint64_t> size = file.Size()) {
    content->reserve(static_cast<std::size_t>(*size));
  }
  std::size_t count = 0;
  do {
    std::size_t used = content->size();
    content->resize(used + kBlockSize);
    bool read = file.Read(content->data() + used, kBlockSize, &count, error);
    content->resize(used + (read ? count : 0));
    if (!read) {
      return false;
    }
  } while (count > 0);
  return true;
}

// The bytes of a table's header that no table changes: all but the name's.
bool IsFixedHeaderByte(std::size_t offset) {
  constexpr std::size_t kNameStart = table::kHeaderBlockASize + table::kNameOffset;
  return offset < kNameStart || offset >= kNameStart + table::kMaxNameLength;
}

// chantab's own words for why it stopped, on one line.
std::string StopText(const Compiled& compiled) {
  std::string said = compiled.output + compiled.errors;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) {
    said.pop_back();
  }
  return "chantab stops with status " + std::to_string(compiled.status) + ": " + Printable(said) +
         " ('chantab-inspect check' shows where)";
}

}  // namespace

std::size_t StringSource::Read(char* buffer, std::size_t capacity) {
  std::size_t count = std::min(capacity, bytes_.size());
  std::copy_n(bytes_.data(), count, buffer);
  bytes_.remove_prefix(count);
  return count;
}

std::string ReasonOf(const platform::OsError& error) {
  if (!error.text.empty()) {
    return Printable(error.text);
  }
  if (error.meaning == platform::ErrorMeaning::kNoStandardOutput) {
    return "the stream is closed";
  }
  return "system error " + std::to_string(error.code);
}

std::optional<std::string> ReadInput(Invocation& call, const std::string& path) {
  platform::OsError error;
  std::unique_ptr<platform::InputFile> file =
      path == "-" ? call.host.OpenInput() : call.host.Files().OpenForReading(path, &error);
  std::string content;
  try {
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

bool LooksLikeTable(std::string_view bytes) {
  const std::string header = table::EncodeHeaderBlockA() + table::EncodeHeaderBlockB("");
  std::size_t reached = 0;
  std::size_t held = 0;
  for (std::size_t offset = 0; offset < bytes.size() && offset < header.size(); ++offset) {
    if (IsFixedHeaderByte(offset)) {
      ++reached;
      held += bytes[offset] == header[offset] ? 1U : 0U;
    }
  }
  return reached > 0 && 4 * held >= 3 * reached;
}

bool IsWholeTable(std::string_view bytes) {
  if (bytes.size() < table::kHeaderSize ||
      (bytes.size() - table::kHeaderSize) % table::kRecordSize != 0) {
    return false;
  }
  const std::string header = table::EncodeHeaderBlockA() + table::EncodeHeaderBlockB("");
  for (std::size_t offset = 0; offset < header.size(); ++offset) {
    if (IsFixedHeaderByte(offset) && bytes[offset] != header[offset]) {
      return false;
    }
  }
  return true;
}

TableReading ReadTableBytes(std::string_view bytes) {
  if (IsWholeTable(bytes)) {
    return {TableReading::Kind::kTable, {}};
  }
  Compiled compiled = CompileInMemory(bytes);
  if (compiled.status == 0 && compiled.table) {
    return {TableReading::Kind::kDescription, std::move(*compiled.table)};
  }
  if (LooksLikeTable(bytes)) {
    if (bytes.size() < table::kHeaderSize) {
      return {TableReading::Kind::kRefused,
              "truncated table: " + ShapeProblems(table::DecodeTable(bytes)).front()};
    }
    return {TableReading::Kind::kTable, {}};
  }
  return {TableReading::Kind::kRefused, StopText(compiled)};
}

bool IsTable(std::string_view bytes) {
  return ReadTableBytes(bytes).kind == TableReading::Kind::kTable;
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

std::vector<std::string> ShapeProblems(const table::DecodedTable& table) {
  std::vector<std::string> problems;
  if (!table.whole_header) {
    problems.push_back("the file is " + std::to_string(table.stray_bytes) +
                       " bytes, shorter than the " + std::to_string(table::kHeaderSize) +
                       "-byte header");
  } else if (table.stray_bytes > 0) {
    std::size_t end = table::kHeaderSize + table.records.size() * table::kRecordSize;
    problems.push_back("the file is " + std::to_string(end + table.stray_bytes) + " bytes, not " +
                       std::to_string(table::kHeaderSize) + " plus a multiple of " +
                       std::to_string(table::kRecordSize) + ": " +
                       std::to_string(table.stray_bytes) + " bytes after the last whole record" +
                       ", from file offset " + std::to_string(end));
  }
  return problems;
}

std::string HexByte(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

std::string TablePlace(std::size_t file_offset) {
  std::string where;
  if (file_offset < table::kHeaderBlockASize) {
    where = "header block A";
  } else if (file_offset < table::kHeaderSize) {
    where = "header block B";
  } else {
    where = "record " + std::to_string((file_offset - table::kHeaderSize) / table::kRecordSize);
  }
  return where + ", file offset " + std::to_string(file_offset);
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

bool WriteOutput(Invocation& call, const std::string& path, std::string_view bytes) {
  if (path == "-") {
    call.out << bytes;
    return true;  // a failure on standard output is reported once, at the end
  }
  platform::OsError error;
  if (!call.host.Files().WriteWhole(path, bytes, &error)) {
    Complain(call.err, Printable(path), "cannot be written: " + ReasonOf(error));
    return false;
  }
  return true;
}

}  // namespace chantab::inspect
