/*
 * Checks the name rules from both sides: which names a NAME line can give, and what is written for
 * the others. Quoting is tested as a round trip through InQuotes and UnquotedName, then with
 * hand-written texts that must be refused. Most tests walk a local table of cases, traced by name
 * so that a failure shows its input.
 */
#include "analysis/names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/text.h"

namespace chantab::analysis {
namespace {

TEST(NamesTest, TellsWhichNamesNoNameLineCanGive) {
  struct Case {
    std::string name;
    std::optional<NameFault::Kind> kind;
    // Compared only when a fault is expected; the 0 in the other rows is a filler.
    std::size_t position;
  };
  const Case cases[] = {
      {"Kabel = 1, 2", std::nullopt, 0},
      {std::string(64, 'n'), std::nullopt, 0},
      {"", NameFault::Kind::kEmpty, 0},
      {std::string(65, 'n'), NameFault::Kind::kTooLong, 64},
      {"a;b", NameFault::Kind::kByte, 1},
      {"ab\r", NameFault::Kind::kByte, 2},
      {"a\x1a", NameFault::Kind::kByte, 1},
      {" a", NameFault::Kind::kLeadingBlank, 0},
      {"a\t", NameFault::Kind::kTrailingBlank, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.name));
    std::optional<NameFault> fault = NameLineFault(c.name);
    // Ends the test on a mismatch, so that c.kind holds a value wherever fault does.
    ASSERT_EQ(fault.has_value(), c.kind.has_value());
    if (fault) {
      EXPECT_EQ(fault->kind, *c.kind);
      EXPECT_EQ(fault->position, c.position);
    }
  }
}

// Pairs matter because one byte can change how the next is read, as a backslash before a quote
// does. The longer names add a doubled backslash before x41, which must not come back as the
// letter A.
TEST(NamesTest, QuotedNamesGiveBackEveryByte) {
  // Every byte alone and every pair: escapes, quotes and pieces of UTF-8.
  for (int first = 0; first < 256; ++first) {
    std::string one(1, static_cast<char>(first));
    ASSERT_EQ(UnquotedName(InQuotes(one)), one) << InQuotes(one);
    for (int second = 0; second < 256; ++second) {
      std::string two = one + static_cast<char>(second);
      ASSERT_EQ(UnquotedName(InQuotes(two)), two) << InQuotes(two);
    }
  }
  for (const std::string& name :
       {std::string("\\\\x41"), std::string("\"\\\""), std::string("\xE2\x80\x8B zero width"),
        std::string(64, '\xFF')}) {
    EXPECT_EQ(UnquotedName(InQuotes(name)), name) << InQuotes(name);
  }
}

// Refused are texts with a missing, bare or escaped closing quote, an unknown escape such as \n, a
// \x without two hexadecimal digits, and a blank after the closing quote.
TEST(NamesTest, ReadsOnlyWholeQuotedNames) {
  struct Case {
    std::string text;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {R"("TV")", "TV"},
      {R"("")", ""},
      {R"("\xE9\x41")", std::string("\xE9") + "A"},
      {"\"raw \xE9 byte\"", "raw \xE9 byte"},
      {R"("a\\b\"c")", R"(a\b"c)"},
      {R"(TV)", std::nullopt},
      {R"(")", std::nullopt},
      {R"("a)", std::nullopt},
      {R"("a" b")", std::nullopt},
      {R"("a"b")", std::nullopt},
      {R"("a\")", std::nullopt},
      {R"("a\n")", std::nullopt},
      {R"("\x4")", std::nullopt},
      {R"("\xG1")", std::nullopt},
      {R"("a" )", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UnquotedName(c.text), c.name);
  }
}

TEST(NamesTest, NearestNameALineGivesAndItsLine) {
  struct Case {
    std::string name;
    std::string nearest;
    std::string line;
  };
  // Sized for the edge: 61 letters and a blank are 62 bytes, and the zero byte and dot fill up the
  // 64. One letter more leaves no room, so the blank goes.
  const std::string n61(61, 'n');
  const std::string blank_comment =
      "; The name ends in a blank, which a NAME line trims: the zero byte after\n"
      "; it ends the stored name first.\n";
  // The length is given because the literal begins with a zero byte, which would otherwise end it
  // at once.
  const std::string keep_blank("\0.\n", 3);
  const Case cases[] = {
      {"Kabel; Wien", "Kabel, Wien", "NAME = Kabel, Wien\n"},
      {"\t A\x01", "A\x01", blank_comment + "NAME = A\x01" + keep_blank},
      {"A\rB\n\x1a", "A B  ", blank_comment + "NAME = A B  " + keep_blank},
      {std::string("A\0B", 3), "A B", "NAME = A B\n"},
      {n61 + " ", n61 + " ", blank_comment + "NAME = " + n61 + " " + keep_blank},
      {n61 + "n ", n61 + "n", "NAME = " + n61 + "n\n"},  // no room for the zero byte
      {std::string(63, 'n') + "\xC3\xA9", std::string(63, 'n'),
       "NAME = " + std::string(63, 'n') + "\n"},
      {" \t", "Imported channels", "NAME = Imported channels\n"},
      {"", "Imported channels", "NAME = Imported channels\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.name));
    std::string nearest = NearestLineName(c.name);
    EXPECT_EQ(nearest, c.nearest) << Printable(nearest);
    EXPECT_EQ(NameLine(nearest), c.line) << Printable(NameLine(nearest));
    // A repaired name must need no second repair, which is what NameLine asks of its argument.
    EXPECT_EQ(NearestLineName(nearest), nearest);
  }
}

}  // namespace
}  // namespace chantab::analysis
