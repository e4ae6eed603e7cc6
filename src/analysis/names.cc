/*
 * Fits table names to what a NAME line can hold and reads quoted names back. NameLineFault reports
 * the first obstacle it finds, while NearestLineName repairs the name instead. NameLine writes the
 * repaired name and relies on that repair having been done. UnquotedName stands apart: it undoes
 * the quoting of InQuotes and refuses anything malformed.
 */
#include "analysis/names.h"

#include "analysis/text.h"
#include "description/line_rules.h"
#include "table/format.h"
#include "unicode/utf8.h"

namespace chantab::analysis {
namespace {

// A NAME line trims its value, but a zero byte ends the stored name before
// that: the value "A \0." stores "A ". The compiler counts the whole value.
constexpr std::string_view kKeepBlank("\0.", 2);

// Must not be empty or longer than a name may be, since it is returned without further checks.
constexpr std::string_view kUnnamed = "Imported channels";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

// The empty check comes first because front() and back() need a byte. For a name that is too long,
// the position is that of the first byte beyond the limit.
std::optional<NameFault> NameLineFault(std::string_view name) {
  if (name.empty()) {
    return NameFault{NameFault::Kind::kEmpty, 0, "the table name is empty"};
  }
  if (name.size() > table::kMaxNameLength) {
    return NameFault{
        NameFault::Kind::kTooLong, table::kMaxNameLength,
        "the table name is longer than " + std::to_string(table::kMaxNameLength) + " bytes"};
  }
  // A zero byte ends the stored name; the others end the line or its text.
  std::size_t bad = name.find_first_of(std::string_view(";\r\n\x1a\0", 5));
  if (bad != std::string_view::npos) {
    return NameFault{NameFault::Kind::kByte, bad,
                     "the table name holds " + Printable(name.substr(bad, 1)) +
                         ", which no NAME line can carry"};
  }
  if (description::IsBlank(name.front())) {
    return NameFault{NameFault::Kind::kLeadingBlank, 0,
                     "the table name begins with a blank, which a NAME line trims"};
  }
  if (description::IsBlank(name.back())) {
    return NameFault{NameFault::Kind::kTrailingBlank, name.size() - 1,
                     "the table name ends with a blank, which a NAME line trims"};
  }
  return std::nullopt;
}

std::string NearestLineName(std::string_view name) {
  std::string nearest;
  for (char c : name) {
    if (c == ';') {
      nearest += ',';
    } else if (c == '\r' || c == '\n' || c == '\x1a' || c == '\0') {
      nearest += ' ';
    } else {
      nearest += c;
    }
  }
  // Leading blanks go before the cut, so that they use up none of the room.
  std::size_t first = 0;
  while (first < nearest.size() && description::IsBlank(nearest[first])) {
    ++first;
  }
  nearest.erase(0, first);
  if (nearest.size() > table::kMaxNameLength) {
    // May cut below the limit: 63 letters and a two-byte character make 65 bytes, and 63 remain.
    nearest.resize(unicode::CharacterBoundary(nearest, table::kMaxNameLength));
  }
  // With a limit of 64, a name of 62 bytes ending in a blank still has room for the two bytes of
  // kKeepBlank; one of 63 does not and loses its trailing blanks.
  if (!nearest.empty() && description::IsBlank(nearest.back()) &&
      nearest.size() + kKeepBlank.size() > table::kMaxNameLength) {
    nearest = std::string(description::Trim(nearest));
  }
  return nearest.empty() ? std::string(kUnnamed) : nearest;
}

std::string NameLine(std::string_view name) {
  // back() needs a name that is not empty, which NearestLineName ensures.
  if (description::IsBlank(name.back())) {
    return "; The name ends in a blank, which a NAME line trims: the zero byte after\n"
           "; it ends the stored name first.\n"
           "NAME = " +
           std::string(name) + std::string(kKeepBlank) + "\n";
  }
  return "NAME = " + std::string(name) + "\n";
}

std::optional<std::string> UnquotedName(std::string_view text) {
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    return std::nullopt;
  }
  text = text.substr(1, text.size() - 2);
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      return std::nullopt;
    }
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      name += text[++i];
      continue;
    }
    // Exactly two digits are read: \xE9 gives 14 * 16 + 9 = 233.
    if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
        HexDigit(text[i + 3]) >= 0) {
      name += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 3;
      continue;
    }
    // A backslash left at the end lands here too: it had escaped the closing quote.
    return std::nullopt;
  }
  return name;
}

}  // namespace chantab::analysis
