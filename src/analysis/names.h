// What a NAME line can carry, and the table name as a quoted text that
// gives back every byte.
#ifndef CHANTAB_ANALYSIS_NAMES_H_
#define CHANTAB_ANALYSIS_NAMES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace chantab::analysis {

// Why no "NAME = ..." line can give `name` as the table name, with the
// position in `name` it concerns; nullopt when one can.
struct NameFault {
  enum class Kind { kEmpty, kTooLong, kByte, kLeadingBlank, kTrailingBlank };
  Kind kind;
  std::size_t position;
  std::string reason;
};
std::optional<NameFault> NameLineFault(std::string_view name);

// The name nearest to `name` that a NAME line gives: `name` itself when one
// does; or else with ";" as "," and each line end, Ctrl-Z or zero byte as a
// space, without leading blanks, cut to 64 bytes (not inside a UTF-8
// sequence) and, when no room is left to keep them, without trailing
// blanks; "Imported channels" for nothing left.
std::string NearestLineName(std::string_view name);

// The "NAME = ..." line, with its line end, that gives `name`, which must be
// its own NearestLineName. A name that ends in a blank gets a zero byte and
// a dot after it, and a comment line before it saying why.
std::string NameLine(std::string_view name);

// What a scan table's comment says before the table name in quotes (InQuotes
// of text.h), as in "# table name: \"Riverside Cable\"".
inline constexpr std::string_view kNameLabel = "table name:";

// The bytes of a name that InQuotes wrote (any hexadecimal case, other bytes
// as they are), or nullopt when `text` is not one whole quoted name.
std::optional<std::string> UnquotedName(std::string_view text);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_NAMES_H_
