// What a file of bytes is as a table: a whole table, one that looks like a
// table, or a description that chantab compiles; and the words for where a
// table's bytes stand.
#ifndef CHANTAB_ANALYSIS_TABLE_BYTES_H_
#define CHANTAB_ANALYSIS_TABLE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_reader.h"
#include "table/decoder.h"

namespace chantab::analysis {

// Hands out the bytes of a string held elsewhere, which must outlive it.
class StringSource final : public description::ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

// A table of consistent size (the 252-byte header and whole 36-byte
// records) whose header holds every value that every table has: all its
// bytes but the name's.
bool IsWholeTable(std::string_view bytes);

// True when at least 3 in 4 of the header's fixed bytes that the file
// reaches hold the values every table has: a table, perhaps cut short or
// with stray bytes in its header.
bool LooksLikeTable(std::string_view bytes);

// How a TABLE operand is read; every command that takes a TABLE, and the
// page, reads it by this one rule. A whole table is a table. Any other file
// that chantab compiles is a description, whatever bytes it is padded with.
// A file chantab does not compile is still a table, to be told what is
// wrong with it, when it looks like one (cut short inside its header, it is
// refused as a truncated table); otherwise it is refused with chantab's own
// words for where it stops, since chantab reads every file as a
// description (a control byte is a blank to it).
struct TableReading {
  enum class Kind { kTable, kDescription, kRefused };
  Kind kind;
  // kDescription: the table chantab makes of it; kRefused: why, in one line.
  std::string bytes_or_reason;
};
TableReading ReadTableBytes(std::string_view bytes);

// True when ReadTableBytes takes `bytes` as a table file.
bool IsTable(std::string_view bytes);

// What keeps the table from being any table of whole records: a header cut
// short, or bytes after the last whole record. Each text names its offset.
std::vector<std::string> ShapeProblems(const table::DecodedTable& table);

// "0x4E".
std::string HexByte(std::uint8_t byte);
// "record 3, file offset 368" or "header block B, file offset 140".
std::string TablePlace(std::size_t file_offset);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_TABLE_BYTES_H_
