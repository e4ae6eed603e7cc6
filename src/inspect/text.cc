#include "inspect/text.h"

#include <vector>

namespace chantab::inspect {
namespace {

// The code points of `text`: UTF-8 when all of it decodes, Latin-1 otherwise.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80                   ? 1
                         : byte >= 0xC2 && byte < 0xE0 ? 2
                         : byte >= 0xE0 && byte < 0xF0 ? 3
                         : byte >= 0xF0 && byte < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size()) {
      points.clear();
      break;
    }
    char32_t point = length == 1 ? byte : byte & (0x7Fu >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      point = (point << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || point < kLeast[length] || (point >= 0xD800 && point < 0xE000) ||
        point > 0x10FFFF) {
      points.clear();
      break;
    }
    points.push_back(point);
    i += length;
  }
  if (points.empty() && !text.empty()) {
    for (char c : text) {
      points.push_back(static_cast<unsigned char>(c));
    }
  }
  return points;
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

void AppendHexByte(std::string& out, std::string_view prefix, unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      AppendHexByte(out, "\\x", byte);
    } else {
      out += c;
    }
  }
  return out;
}

std::string EscapeJson(std::string_view text) {
  std::string out;
  for (char32_t point : CodePoints(text)) {
    if (point == '"' || point == '\\') {
      out += '\\';
      out += static_cast<char>(point);
    } else if (point < 0x20 || point == 0x7F) {
      AppendHexByte(out, "\\u00", static_cast<unsigned>(point));
    } else {
      AppendUtf8(out, point);
    }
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
        // XML has no way to carry most control characters, not even escaped.
        AppendUtf8(out, point < 0x20 || point == 0x7F ? char32_t{0xFFFD} : point);
        break;
    }
  }
  return out;
}

}  // namespace chantab::inspect
