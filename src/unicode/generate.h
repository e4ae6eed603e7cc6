// Makes tables.cc from the files of the Unicode Character Database (Debian's
// unicode-data puts them in /usr/share/unicode).
#ifndef CHANTAB_UNICODE_GENERATE_H_
#define CHANTAB_UNICODE_GENERATE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chantab::unicode {

// One line of a property file ("0041..005A ; Lu # ..."): its code points
// and its fields after the first, trimmed.
struct DataLine {
  char32_t first = 0;
  char32_t last = 0;
  std::vector<std::string_view> fields;
};

// The lines of a property file with data, comments and blank lines left out.
// Throws std::runtime_error on a line that is not of that form.
std::vector<DataLine> DataLines(std::string_view text);

// The general category of each code point (the index) from UnicodeData.txt,
// as its two letters; "Cn" for code points it does not list.
std::vector<std::array<char, 2>> GeneralCategories(std::string_view unicode_data);

// The version a property file gives on its first line, "# Name-15.0.0.txt".
std::string VersionOf(std::string_view property_file);

// The texts of the files the table comes from.
struct DatabaseFiles {
  std::string unicode_data;             // UnicodeData.txt
  std::string derived_core_properties;  // DerivedCoreProperties.txt
  std::string east_asian_width;         // EastAsianWidth.txt
  std::string hangul_syllable_type;     // HangulSyllableType.txt
};
inline constexpr std::array<std::string_view, 4> kDatabaseFileNames = {
    "UnicodeData.txt", "DerivedCoreProperties.txt", "EastAsianWidth.txt", "HangulSyllableType.txt"};

// The files in `directory`, or nullopt when one of them cannot be read.
std::optional<DatabaseFiles> ReadDatabase(const std::string& directory);

// The kind (tables.h) of each code point, by the rules character.h states.
std::vector<std::uint8_t> Kinds(const DatabaseFiles& files);

// The text of tables.cc.
std::string TablesSource(const DatabaseFiles& files);

}  // namespace chantab::unicode

#endif  // CHANTAB_UNICODE_GENERATE_H_
