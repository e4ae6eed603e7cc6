/*
 * Decides whether some bytes are a finished table or a description to compile, and words what is
 * wrong with a table's size or where an offset lies in it. ReadTableBytes tries the strictest test
 * first, then compiles, and only when that fails asks whether the bytes resemble a damaged table.
 * Both header tests compare against a freshly encoded header with an empty name and skip the
 * name's bytes.
 */
#include "analysis/table_bytes.h"

#include <algorithm>

#include "analysis/text.h"
#include "driver/compile_in_memory.h"
#include "table/format.h"

namespace chantab::analysis {
namespace {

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

// Each call consumes what it copies, so repeated reads walk through the bytes; 0 means that none
// are left, or that capacity was 0.
std::size_t StringSource::Read(char* buffer, std::size_t capacity) {
  std::size_t count = std::min(capacity, bytes_.size());
  std::copy_n(bytes_.data(), count, buffer);
  bytes_.remove_prefix(count);
  return count;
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
  // At least three quarters of the fixed bytes reached must match: 8 of 10 pass (32 >= 30), 7 do
  // not (28 < 30). Empty input reaches none and is no table.
  return reached > 0 && 4 * held >= 3 * reached;
}

bool IsWholeTable(std::string_view bytes) {
  // The size is compared first because the unsigned subtraction would wrap on shorter input.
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

// A description's compiled bytes are returned with it; for a table that member stays empty, as the
// caller already has the bytes. A table with some wrong header bytes or a partial last record
// still counts as kTable, whereas one cut inside the header is refused.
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
      // front() needs a problem in the list, so this relies on DecodeTable clearing whole_header
      // for input shorter than the header.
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

std::vector<std::string> ShapeProblems(const table::DecodedTable& table) {
  std::vector<std::string> problems;
  if (!table.whole_header) {
    problems.push_back("the file is " + std::to_string(table.stray_bytes) +
                       " bytes, shorter than the " + std::to_string(table::kHeaderSize) +
                       "-byte header");
  } else if (table.stray_bytes > 0) {
    // The offset just past the last whole record; adding the stray bytes gives the file's size.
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
  // Starting from a std::string makes each + append a character: 26 gives 0x1A.
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

// Records are numbered from 0 by position in the file, not by the index stored in them.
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

}  // namespace chantab::analysis
