#include "analysis/text.h"

#include <algorithm>
#include <vector>

#include "description/line_rules.h"
#include "unicode/character.h"
#include "unicode/utf8.h"

namespace chantab::analysis {
namespace {

// The code points of `text`: UTF-8 when all of it decodes, Latin-1 otherwise.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const unicode::Utf8Char character = unicode::DecodeUtf8(text, i);
    if (character.length == 0) {
      points.clear();
      for (char c : text) {
        points.push_back(static_cast<unsigned char>(c));
      }
      break;
    }
    points.push_back(character.point);
    i += character.length;
  }
  return points;
}

// XML 1.0 has no way to carry control characters, U+FFFE or U+FFFF, not even
// escaped; it advises against C1 controls and the other noncharacters, on
// which renderers fail too.
bool IsXmlChar(char32_t point) {
  bool control = point < 0x20 || (point >= 0x7F && point < 0xA0);
  bool noncharacter = (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE;
  return !control && !noncharacter;
}

void AppendHexByte(std::string& out, std::string_view prefix, unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

// Appends the printable form of the character at text[i]; returns where the
// next one starts. With `columns`, adds the columns the form takes.
std::size_t AppendPrintable(std::string& out, std::string_view text, std::size_t i,
                            std::size_t* columns = nullptr) {
  auto byte = static_cast<unsigned char>(text[i]);
  if (byte >= 0x20 && byte < 0x7F) {  // the usual case, and no table to look in
    out += static_cast<char>(byte);
    if (columns != nullptr) {
      ++*columns;
    }
    return i + 1;
  }
  const unicode::Utf8Char character = unicode::DecodeUtf8(text, i);
  const char32_t point = character.point;
  std::size_t length = character.length;
  if (length == 0 || unicode::ShowsNothing(point)) {
    length = std::max<std::size_t>(length, 1);
    for (std::size_t k = 0; k < length; ++k) {
      AppendHexByte(out, "\\x", static_cast<unsigned char>(text[i + k]));
    }
    if (columns != nullptr) {
      *columns += 4 * length;
    }
  } else {
    out.append(text.substr(i, length));
    if (columns != nullptr) {
      *columns += unicode::Columns(point);
    }
  }
  return i + length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    i = AppendPrintable(out, text, i);
  }
  return out;
}

std::string InQuotes(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"' || text[i] == '\\') {
      out += '\\';
      out += text[i++];
    } else {
      i = AppendPrintable(out, text, i);
    }
  }
  out += '"';
  return out;
}

std::string PrintableInColumns(std::string_view text, std::size_t columns, std::size_t* width) {
  constexpr std::string_view kCut = "...";
  std::string out;
  std::size_t used = 0;
  std::size_t kept = 0;  // bytes of `out` that fit with kCut after them
  std::size_t kept_width = 0;
  for (std::size_t i = 0; i < text.size();) {
    i = AppendPrintable(out, text, i, &used);
    if (used > columns) {
      out.resize(kept);
      out += kCut;
      *width = kept_width + kCut.size();
      return out;
    }
    if (used + kCut.size() <= columns) {
      kept = out.size();
      kept_width = used;
    }
  }
  *width = used;
  return out;
}

std::string CommentLine(std::string_view quoted, std::string_view rest) {
  // The ";" counts as the first character that a comment removes.
  const std::size_t room = description::kCommentReach - 1;
  std::string line = "; ";
  std::string shown = Printable(quoted);
  if (2 + shown.size() + rest.size() > room + 1) {
    constexpr std::string_view kCut = "...";
    std::size_t budget = room + 1 - 2 - rest.size() - kCut.size();
    shown.clear();
    std::string unit;
    for (std::size_t i = 0; i < quoted.size();) {
      unit.clear();
      i = AppendPrintable(unit, quoted, i);
      if (shown.size() + unit.size() > budget) {
        break;
      }
      shown += unit;
    }
    shown += kCut;
  }
  line += shown;
  line += rest;
  line += '\n';
  return line;
}

std::string Plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

std::size_t Letters(std::string_view text) {
  std::vector<char32_t> points = CodePoints(text);
  return static_cast<std::size_t>(std::count_if(points.begin(), points.end(), unicode::IsLetter));
}

bool IsUtf8(std::string_view text) {
  return unicode::IsValidUtf8(text);
}

std::string HexBytes(std::string_view text) {
  std::string out;
  for (char c : text) {
    AppendHexByte(out, "", static_cast<unsigned char>(c));
  }
  return out;
}

std::string AsUtf8(std::string_view text) {
  if (IsUtf8(text)) {
    return std::string(text);
  }
  std::string out;
  for (char32_t point : CodePoints(text)) {
    unicode::AppendUtf8(out, point);
  }
  return out;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  for (char32_t point : CodePoints(text)) {
    switch (point) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        unicode::AppendUtf8(out, IsXmlChar(point) ? point : char32_t{0xFFFD});
        break;
    }
  }
  return out;
}

// Text quoted in a message, cut so that a long line stays readable.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 64;
  std::string shown = Printable(text.substr(0, kShown));
  return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

}  // namespace chantab::analysis
