/*
 * Turns records, names and whole JSON values into the text the companion prints. RecordJson and
 * PutName fill trees of values, which JsonText lays out with AppendInline for whatever stays on
 * one line. AppendJsonString works apart from them, writing a string straight to text without
 * building a tree.
 */
#include "analysis/json.h"

#include <cstdint>

#include "analysis/text.h"
#include "table/constellation.h"
#include "unicode/utf8.h"

namespace chantab::analysis {
namespace {

// Walks the value itself because the library's dump either packs everything without blanks or
// spreads it over many lines. Strings go through the default dump, which throws on invalid UTF-8,
// so they must be valid beforehand.
void AppendInline(std::string& out, const Json& value) {
  if (value.is_object()) {
    out += '{';
    const char* separator = "";
    for (const auto& [key, member] : value.items()) {
      out += separator;
      out += Json(key).dump();
      out += ": ";
      AppendInline(out, member);
      separator = ", ";
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    const char* separator = "";
    for (const Json& element : value) {
      out += separator;
      AppendInline(out, element);
      separator = ", ";
    }
    out += ']';
  } else {
    out += value.dump();
  }
}

}  // namespace

Json RecordJson(const table::ChannelRecord& record) {
  Json json;
  json["index"] = record.index;
  json["frequency_khz"] = record.frequency;
  json["symbol_rate_ksps"] = record.symbol_rate;
  // A size of 0 marks a code without a constellation: code 4 gives 64, code 7 gives null and keeps
  // the 7.
  std::int32_t size = table::ConstellationSize(record.constellation_code);
  if (size == 0) {
    json["constellation"] = nullptr;
    json["constellation_code"] = record.constellation_code;
  } else {
    json["constellation"] = size;
  }
  return json;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // A run of bytes that stand as they are, in one append.
    std::size_t run = i;
    // The casts matter where char is signed: a byte such as 0xE9 would be negative and pass for a
    // control byte.
    while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
           static_cast<unsigned char>(text[run]) < 0x80 && text[run] != '"' && text[run] != '\\') {
      ++run;
    }
    out.append(text.substr(i, run - i));
    i = run;
    if (i == text.size()) {
      break;
    }
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const unicode::Utf8Char character = unicode::DecodeUtf8(text, i);
      const std::size_t length = character.length;
      // Leaves the loop, so the remaining bytes of the sequence get no replacement of their own;
      // the closing quote still follows.
      if (character.cut) {
        out += "\xEF\xBF\xBD";  // one for a sequence the text cuts short, as the library
        break;
      }
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        // Moves on by a single byte, so a valid character right after a stray byte is kept.
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    // What the run stopped at: a quote, a backslash or a control byte.
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    ++i;
  }
  out += '"';
}

void PutName(Json& object, const std::string& key, std::string_view name) {
  object[key] = AsUtf8(name);
  // The extra member also tells a reader that the text is a Latin-1 reading.
  if (!IsUtf8(name)) {
    object[key + "_hex"] = HexBytes(name);
  }
}

std::string JsonText(const Json& value) {
  std::string out;
  if (!value.is_object() || value.empty()) {
    AppendInline(out, value);
    return out + "\n";
  }
  out += "{\n";
  const char* separator = "";
  for (const auto& [key, member] : value.items()) {
    out += separator;
    out += "  " + Json(key).dump() + ": ";
    // An empty array goes to AppendInline and prints as [] on the member's line.
    if (member.is_array() && !member.empty()) {
      out += "[\n";
      const char* element_separator = "";
      for (const Json& element : member) {
        out += element_separator;
        out += "    ";
        AppendInline(out, element);
        element_separator = ",\n";
      }
      out += "\n  ]";
    } else {
      AppendInline(out, member);
    }
    separator = ",\n";
  }
  return out + "\n}\n";
}

}  // namespace chantab::analysis
