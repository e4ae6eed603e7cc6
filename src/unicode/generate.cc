#include "unicode/generate.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "unicode/tables.h"

namespace chantab::unicode {
namespace {

constexpr char32_t kCodePoints = 0x110000;

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(kBlanks) + 1 - begin);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t end = text.find(separator);
    parts.push_back(Trim(text.substr(0, end)));
    if (end == std::string_view::npos) {
      return parts;
    }
    text.remove_prefix(end + 1);
  }
}

[[noreturn]] void Malformed(std::string_view line) {
  throw std::runtime_error("not a line of the Unicode Character Database: " + std::string(line));
}

char32_t CodePoint(std::string_view hex, std::string_view line) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  if (hex.empty() || error != std::errc() || end != hex.data() + hex.size() ||
      value >= kCodePoints) {
    Malformed(line);
  }
  return value;
}

template <typename Function>
void ForEachLine(std::string_view text, Function function) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    function(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// Calls `mark(point)` for each code point that a line of `property_file`
// gives one of `values` in its first field.
template <typename Mark>
void ForEachWith(std::string_view property_file, std::initializer_list<std::string_view> values,
                 Mark mark) {
  for (const DataLine& line : DataLines(property_file)) {
    if (std::find(values.begin(), values.end(), line.fields.at(0)) != values.end()) {
      for (char32_t point = line.first; point <= line.last; ++point) {
        mark(point);
      }
    }
  }
}

}  // namespace

std::vector<DataLine> DataLines(std::string_view text) {
  std::vector<DataLine> lines;
  ForEachLine(text, [&lines](std::string_view line) {
    std::string_view data = Trim(line.substr(0, line.find('#')));
    if (data.empty()) {
      return;
    }
    std::vector<std::string_view> fields = Split(data, ';');
    if (fields.size() < 2) {
      Malformed(line);
    }
    DataLine parsed;
    std::size_t dots = fields[0].find("..");
    parsed.first = CodePoint(fields[0].substr(0, dots), line);
    parsed.last =
        dots == std::string_view::npos ? parsed.first : CodePoint(fields[0].substr(dots + 2), line);
    if (parsed.last < parsed.first) {
      Malformed(line);
    }
    parsed.fields.assign(fields.begin() + 1, fields.end());
    lines.push_back(std::move(parsed));
  });
  return lines;
}

std::vector<std::array<char, 2>> GeneralCategories(std::string_view unicode_data) {
  std::vector<std::array<char, 2>> categories(kCodePoints, {'C', 'n'});
  bool in_range = false;
  char32_t range_first = 0;
  ForEachLine(unicode_data, [&](std::string_view line) {
    if (Trim(line).empty()) {
      return;
    }
    // 0041;LATIN CAPITAL LETTER A;Lu;...; a range as two lines, the first
    // named "<..., First>", the last "<..., Last>".
    std::vector<std::string_view> fields = Split(line, ';');
    if (fields.size() < 3 || fields[2].size() != 2) {
      Malformed(line);
    }
    char32_t point = CodePoint(fields[0], line);
    if (fields[1].ends_with(", First>")) {
      in_range = true;
      range_first = point;
      return;
    }
    char32_t first = point;
    if (fields[1].ends_with(", Last>")) {
      if (!in_range || range_first > point) {
        Malformed(line);
      }
      first = range_first;
      in_range = false;
    }
    for (char32_t p = first; p <= point; ++p) {
      categories[p] = {fields[2][0], fields[2][1]};
    }
  });
  return categories;
}

std::string VersionOf(std::string_view property_file) {
  // "# DerivedCoreProperties-15.0.0.txt"
  std::string_view first_line = property_file.substr(0, property_file.find('\n'));
  std::size_t dash = first_line.rfind('-');
  std::size_t dot_txt = first_line.rfind(".txt");
  if (!first_line.starts_with('#') || dash == std::string_view::npos ||
      dot_txt == std::string_view::npos || dot_txt < dash) {
    Malformed(first_line);
  }
  return std::string(first_line.substr(dash + 1, dot_txt - dash - 1));
}

std::optional<DatabaseFiles> ReadDatabase(const std::string& directory) {
  DatabaseFiles files;
  std::string* texts[] = {&files.unicode_data, &files.derived_core_properties,
                          &files.east_asian_width, &files.hangul_syllable_type};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::ifstream in(directory + "/" + std::string(kDatabaseFileNames[i]), std::ios::binary);
    std::ostringstream text;
    if (!(in && text << in.rdbuf())) {
      return std::nullopt;
    }
    *texts[i] = std::move(text).str();
  }
  return files;
}

std::vector<std::uint8_t> Kinds(const DatabaseFiles& files) {
  std::vector<std::array<char, 2>> categories = GeneralCategories(files.unicode_data);
  std::vector<std::uint8_t> kinds(kCodePoints, 1);
  ForEachWith(files.east_asian_width, {"W", "F"}, [&](char32_t p) { kinds[p] = 2; });
  // Vowels and final consonants join the leading consonant before them.
  ForEachWith(files.hangul_syllable_type, {"V", "T"}, [&](char32_t p) { kinds[p] = 0; });
  for (char32_t p = 0; p < kCodePoints; ++p) {
    auto [major, minor] = categories[p];
    if (major == 'M' && (minor == 'n' || minor == 'e')) {
      kinds[p] = 0;
    }
    if (major == 'L') {
      kinds[p] |= kLetter;
    }
    // Controls, format characters and the line and paragraph separators.
    if ((major == 'C' && (minor == 'c' || minor == 'f')) || (major == 'Z' && minor != 's')) {
      kinds[p] = kEscaped;
    }
  }
  // Escaped whole, letters among them (the Hangul fillers): they show nothing.
  ForEachWith(files.derived_core_properties, {"Default_Ignorable_Code_Point"},
              [&](char32_t p) { kinds[p] = kEscaped; });
  return kinds;
}

std::string TablesSource(const DatabaseFiles& files) {
  std::vector<std::uint8_t> kinds = Kinds(files);
  std::string version = VersionOf(files.derived_core_properties);
  std::string out =
      "// Generated by chantab_unicode_tables (src/unicode/generate.cc) from the\n"
      "// Unicode Character Database " +
      version +
      ": UnicodeData.txt, DerivedCoreProperties.txt,\n"
      "// EastAsianWidth.txt and HangulSyllableType.txt. Do not edit: run\n"
      "//   chantab_unicode_tables /usr/share/unicode > src/unicode/tables.cc\n"
      "// The test UnicodeTablesTest.MatchTheDatabase fails when this file differs\n"
      "// from what it makes.\n"
      "#include \"unicode/tables.h\"\n"
      "\n"
      "namespace chantab::unicode {\n"
      "\n"
      "const char kUnicodeVersion[] = \"" +
      version +
      "\";\n"
      "\n"
      "// {first code point, kind}: columns + 4 when escaped + 8 for a letter.\n"
      "// clang-format off\n"
      "const Range kRanges[] = {\n";
  constexpr int kPerLine = 6;
  int on_line = 0;
  for (char32_t p = 0; p < kCodePoints; ++p) {
    if (p > 0 && kinds[p] == kinds[p - 1]) {
      continue;
    }
    char entry[32];
    std::snprintf(entry, sizeof entry, "{0x%06X, %2u},", static_cast<unsigned>(p),
                  static_cast<unsigned>(kinds[p]));
    out += on_line == 0 ? "    " : " ";
    out += entry;
    if (++on_line == kPerLine) {
      out += '\n';
      on_line = 0;
    }
  }
  if (on_line != 0) {
    out += '\n';
  }
  out +=
      "};\n"
      "// clang-format on\n"
      "const std::size_t kRangeCount = sizeof kRanges / sizeof kRanges[0];\n"
      "\n"
      "}  // namespace chantab::unicode\n";
  return out;
}

}  // namespace chantab::unicode
