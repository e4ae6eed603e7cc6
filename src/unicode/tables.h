// The companion's character table, generated from the Unicode Character
// Database by generate.cc into tables.cc; character.h reads it.
#ifndef CHANTAB_UNICODE_TABLES_H_
#define CHANTAB_UNICODE_TABLES_H_

#include <cstddef>
#include <cstdint>

namespace chantab::unicode {

// The low two bits of a kind: the terminal columns a character takes when
// shown as it is (0 for a combining mark, 2 for a wide one, else 1).
inline constexpr std::uint32_t kColumnsMask = 3;
// Shown as \xNN escapes: it shows nothing or moves text around.
inline constexpr std::uint32_t kEscaped = 4;
// A letter of any script (general category L*).
inline constexpr std::uint32_t kLetter = 8;

// Code points of one kind: from `first` up to the next range's first, the
// last range up to U+10FFFF. The ranges are sorted, the first at U+0000.
struct Range {
  std::uint32_t first : 24;
  std::uint32_t kind : 8;
};

extern const Range kRanges[];
extern const std::size_t kRangeCount;
// The version of the database the table comes from, as "15.0.0".
extern const char kUnicodeVersion[];

}  // namespace chantab::unicode

#endif  // CHANTAB_UNICODE_TABLES_H_
