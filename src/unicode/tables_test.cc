#include "unicode/tables.h"

#include <gtest/gtest.h>
#include <wchar.h>  // wcwidth(), of POSIX

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/text.h"
#include "unicode/character.h"
#include "unicode/generate.h"

namespace chantab::unicode {
namespace {

constexpr char32_t kCodePoints = 0x110000;

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!(in && text << in.rdbuf())) {
    return std::nullopt;
  }
  return std::move(text).str();
}

bool IsSurrogate(char32_t point) {
  return point >= 0xD800 && point < 0xE000;
}

std::string Utf8(char32_t point) {
  std::string out;
  auto byte = [&out](char32_t value) { out += static_cast<char>(value); };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0 | (point >> 6));
    byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    byte(0xE0 | (point >> 12));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  } else {
    byte(0xF0 | (point >> 18));
    byte(0x80 | ((point >> 12) & 0x3F));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  }
  return out;
}

std::string Hex(char32_t point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
  return text;
}

// The Unicode version each code point was assigned in (DerivedAge.txt), as
// {major, minor}; {0, 0} for one not yet assigned.
std::vector<std::pair<int, int>> Ages(std::string_view derived_age) {
  std::vector<std::pair<int, int>> ages(kCodePoints);
  for (const DataLine& line : DataLines(derived_age)) {
    std::string version(line.fields.at(0));
    std::pair<int, int> age{std::stoi(version), std::stoi(version.substr(version.find('.') + 1))};
    for (char32_t point = line.first; point <= line.last; ++point) {
      ages[point] = age;
    }
  }
  return ages;
}

std::string AgeText(std::pair<int, int> age) {
  return std::to_string(age.first) + "." + std::to_string(age.second);
}

// Skips the test for want of `what`, but under CI, which installs it.
void Missing(const std::string& what) {
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string_view(ci) == "true") {
    ADD_FAILURE() << "no " << what;
  } else {
    GTEST_SKIP() << "no " << what;
  }
}

bool IsAssigned(const std::array<char, 2>& category) {
  return category != std::array<char, 2>{'C', 'n'};
}

TEST(UnicodeTablesTest, MatchTheDatabase) {
  std::optional<DatabaseFiles> files = ReadDatabase(CHANTAB_UNICODE_DATA);
  if (!files) {
    return Missing("Unicode Character Database in " CHANTAB_UNICODE_DATA);
  }
  std::optional<std::string> committed = ReadFile(CHANTAB_SOURCE_DIR "/src/unicode/tables.cc");
  ASSERT_TRUE(committed);
  EXPECT_TRUE(TablesSource(*files) == *committed)
      << "src/unicode/tables.cc is not what the database in " CHANTAB_UNICODE_DATA
         " makes; remake it with chantab_unicode_tables " CHANTAB_UNICODE_DATA
         " > src/unicode/tables.cc";

  // The lookups find each code point's range.
  std::vector<std::uint8_t> kinds = Kinds(*files);
  std::size_t wrong = 0;
  for (char32_t point = 0; point < kCodePoints; ++point) {
    std::uint32_t kind = kinds[point];
    if (ShowsNothing(point) != ((kind & kEscaped) != 0) ||
        IsLetter(point) != ((kind & kLetter) != 0) ||
        (!ShowsNothing(point) && Columns(point) != (kind & kColumnsMask))) {
      if (++wrong <= 20) {
        ADD_FAILURE() << Hex(point);
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// Every control, format character, line or paragraph separator and
// default-ignorable code point is escaped, and no other character.
TEST(UnicodeTablesTest, EscapesEveryCharacterThatShowsNothing) {
  std::optional<DatabaseFiles> files = ReadDatabase(CHANTAB_UNICODE_DATA);
  if (!files) {
    return Missing("Unicode Character Database in " CHANTAB_UNICODE_DATA);
  }
  std::vector<std::array<char, 2>> categories = GeneralCategories(files->unicode_data);
  std::vector<bool> ignorable(kCodePoints);
  for (const DataLine& line : DataLines(files->derived_core_properties)) {
    if (line.fields.at(0) == "Default_Ignorable_Code_Point") {
      for (char32_t point = line.first; point <= line.last; ++point) {
        ignorable[point] = true;
      }
    }
  }
  std::size_t escaped = 0;
  std::size_t wrong = 0;
  for (char32_t point = 0; point < kCodePoints; ++point) {
    if (IsSurrogate(point)) {
      continue;
    }
    std::string category(categories[point].begin(), categories[point].end());
    bool shows_nothing = category == "Cc" || category == "Cf" || category == "Zl" ||
                         category == "Zp" || ignorable[point];
    std::string text = Utf8(point);
    bool is_escaped = analysis::Printable(text) != text;
    escaped += is_escaped ? 1 : 0;
    if (is_escaped != shows_nothing) {
      if (++wrong <= 20) {
        ADD_FAILURE() << Hex(point) << " (" << category << ") is " << (is_escaped ? "" : "not ")
                      << "escaped";
      }
    }
  }
  EXPECT_EQ(wrong, 0u) << "of " << escaped << " escaped";
}

// Where the C library's wcwidth() and the companion disagree, and why.
struct Difference {
  char32_t first;
  char32_t last;
  const char* why;
};
constexpr Difference kKnownDifferences[] = {
    {0x3248, 0x324F,
     "circled numbers on black squares: East_Asian_Width A (ambiguous, one column outside East "
     "Asian contexts); glibc counts them wide by a choice of its own"},
    {0x4DC0, 0x4DFF,
     "Yijing hexagram symbols: East_Asian_Width N (one column); glibc counts them wide by a "
     "choice of its own"},
};

// Every code point that the companion shows as it is takes the columns that
// wcwidth() gives in C.UTF-8, but for the differences listed above and for
// characters that one of the two does not know yet: glibc's data may be of
// another Unicode version than the database the table comes from (Debian 12:
// glibc 2.36 has Unicode 14.0.0, unicode-data 15.0.0).
TEST(UnicodeTablesTest, ColumnsAgreeWithTheCLibrary) {
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    return Missing("C.UTF-8 locale");
  }
  std::optional<DatabaseFiles> files = ReadDatabase(CHANTAB_UNICODE_DATA);
  std::optional<std::string> derived_age = ReadFile(CHANTAB_UNICODE_DATA "/DerivedAge.txt");
  if (!files || !derived_age) {
    return Missing("Unicode Character Database in " CHANTAB_UNICODE_DATA);
  }
  std::vector<std::array<char, 2>> categories = GeneralCategories(files->unicode_data);
  std::vector<std::pair<int, int>> ages = Ages(*derived_age);

  std::size_t compared = 0;
  std::size_t listed = 0;
  std::size_t wrong = 0;
  std::size_t unknown_to_glibc = 0;            // assigned in the database, no width in glibc
  std::size_t unknown_to_database = 0;         // unassigned in the database, another width in glibc
  std::pair<int, int> newest_known{0, 0};      // by glibc, of the characters assigned
  std::pair<int, int> oldest_unknown{99, 99};  // to glibc
  for (char32_t point = 0; point < kCodePoints; ++point) {
    std::string text = Utf8(point);
    if (IsSurrogate(point) || analysis::Printable(text) != text) {
      continue;  // escapes are plain ASCII, and no character
    }
    std::size_t ours = 0;
    analysis::PrintableInColumns(text, 16, &ours);
    int theirs = wcwidth(static_cast<wchar_t>(point));
    bool assigned = IsAssigned(categories[point]);
    if (theirs < 0) {
      if (assigned) {
        ++unknown_to_glibc;
        oldest_unknown = std::min(oldest_unknown, ages[point]);
      }
      continue;
    }
    if (assigned) {
      newest_known = std::max(newest_known, ages[point]);
    }
    ++compared;
    if (ours == static_cast<std::size_t>(theirs)) {
      continue;
    }
    if (!assigned) {
      ++unknown_to_database;
      continue;
    }
    bool is_listed = false;
    for (const Difference& difference : kKnownDifferences) {
      is_listed = is_listed || (point >= difference.first && point <= difference.last);
    }
    if (is_listed) {
      ++listed;
    } else {
      if (++wrong <= 20) {
        ADD_FAILURE() << Hex(point) << " takes " << ours << " columns, wcwidth says " << theirs;
      }
    }
  }
  std::cout << compared << " code points compared: " << wrong << " differ, " << listed
            << " more as listed; " << unknown_to_glibc << " of Unicode " << AgeText(oldest_unknown)
            << " or later have no width in glibc, " << unknown_to_database
            << " unassigned in Unicode " << kUnicodeVersion << " have another width there\n";
  EXPECT_EQ(wrong, 0u) << "of " << compared;
  std::setlocale(LC_CTYPE, locale.c_str());
  // What glibc does not know is all newer than what it knows.
  if (unknown_to_glibc > 0) {
    EXPECT_LT(newest_known, oldest_unknown)
        << "glibc knows characters of Unicode " << AgeText(newest_known)
        << " yet has no width for some of " << AgeText(oldest_unknown);
  }
}

}  // namespace
}  // namespace chantab::unicode
