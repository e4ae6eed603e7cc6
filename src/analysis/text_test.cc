/*
 * Checks how text of unknown encoding is turned into UTF-8, XML, message text, column-limited text
 * and comment lines. The first three tests run a table of named cases through one or two functions
 * and compare whole results, so a single wrong byte fails the case. The last test gives one exact
 * result and then checks properties that must hold for any overlong input. Bytes outside ASCII are
 * written as escapes, which keeps the expected bytes independent of how the source is encoded.
 */
#include "analysis/text.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::analysis {
namespace {

// Each text goes through both AsUtf8 and EscapeXml, so a case shows where the two part: AsUtf8
// leaves a tab or NUL alone because both are valid UTF-8, while EscapeXml puts U+FFFD (EF BF BD)
// in place of each.
TEST(TextTest, ReadsAsUtf8AndEscapesForXml) {
  struct Case {
    const char* name;
    std::string text;
    std::string utf8;
    std::string xml;
  };
  // A string with a NUL inside needs its explicit length, or it would end at the NUL. Literals are
  // split where the next letter is a hexadecimal digit, as in "\xBD" "b", since the escape would
  // otherwise swallow it. In the overlong case, C0 AF does not decode, so each byte is read as
  // Latin-1: U+00C0 gives C3 80 and U+00AF gives C2 AF.
  const Case cases[] = {
      {"plain", "Kabel 1", "Kabel 1", "Kabel 1"},
      {"quotes and markup", "a\"b\\c<&>", "a\"b\\c<&>", "a&quot;b\\c&lt;&amp;&gt;"},
      {"control bytes", std::string("a\tb\0", 4), std::string("a\tb\0", 4),
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"UTF-8 stays",
       "\xC4\x8C"
       "esk\xC3\xA1",
       "\xC4\x8C"
       "esk\xC3\xA1",
       "\xC4\x8C"
       "esk\xC3\xA1"},
      {"Latin-1 becomes UTF-8", "Z\xFCrich", "Z\xC3\xBCrich", "Z\xC3\xBCrich"},
      {"overlong form is no UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF", "\xC3\x80\xC2\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsUtf8(c.text), c.utf8);
    EXPECT_EQ(EscapeXml(c.text), c.xml);
  }
}

TEST(TextTest, OneEscapingRuleForEveryMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  // Two separate reasons lead to an escape here. FC, or a C3 with nothing after it, does not
  // decode and is escaped as one byte, after which reading goes on at the next. The byte-order
  // mark decodes but shows nothing, so all three of its bytes are escaped together.
  const Case cases[] = {
      {"plain", "Kabel 1; a=b", "Kabel 1; a=b"},
      {"control bytes", std::string("a\tb\0\x7f", 5), "a\\x09b\\x00\\x7f"},
      {"valid UTF-8 stays", "Z\xC3\xBCrich \xE2\x82\xAC", "Z\xC3\xBCrich \xE2\x82\xAC"},
      {"bytes of no UTF-8", "Z\xFCrich\xC3", "Z\\xfcrich\\xc3"},
      {"byte-order mark and C1 control", "\xEF\xBB\xBFNAME\xC2\x85",
       "\\xef\\xbb\\xbfNAME\\xc2\\x85"},
      // Format and default-ignorable characters, whatever their block.
      {"Arabic letter mark", "Net\xD8\x9C", "Net\\xd8\\x9c"},
      {"Mongolian vowel separator", "Net\xE1\xA0\x8E", "Net\\xe1\\xa0\\x8e"},
      {"interlinear annotation characters",
       "\xEF\xBF\xB9Net\xEF\xBF\xBA"
       "1\xEF\xBF\xBB",
       "\\xef\\xbf\\xb9Net\\xef\\xbf\\xba1\\xef\\xbf\\xbb"},
      {"tag characters, assigned or not", "Net\xF3\xA0\x80\x81\xF3\xA0\x81\x81\xF3\xA0\x80\x80",
       "Net\\xf3\\xa0\\x80\\x81\\xf3\\xa0\\x81\\x81\\xf3\\xa0\\x80\\x80"},
      {"Egyptian hieroglyph format controls", "\xF0\x93\x90\xB0\xF0\x93\x90\xBF",
       "\\xf0\\x93\\x90\\xb0\\xf0\\x93\\x90\\xbf"},
      {"shorthand format controls", "\xF0\x9B\xB2\xA0\xF0\x9B\xB2\xA3",
       "\\xf0\\x9b\\xb2\\xa0\\xf0\\x9b\\xb2\\xa3"},
      {"variation selector", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xE2\x9D\xA4\\xef\\xb8\\x8f"},
      {"Hangul filler", "\xE3\x85\xA4", "\\xe3\\x85\\xa4"},
      {"line separator",
       "a\xE2\x80\xA8"
       "b",
       "a\\xe2\\x80\\xa8"
       "b"},
      {"letters and marks of other scripts stay",
       "\xE0\xA4\x95\xE0\xA5\x8D \xE0\xB8\x81\xE0\xB9\x88 \xE6\x9D\xB1",
       "\xE0\xA4\x95\xE0\xA5\x8D \xE0\xB8\x81\xE0\xB9\x88 \xE6\x9D\xB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
}

// The cut falls back to the last point where "..." still fitted, not to the last character that
// fitted. With "abcdefghi" in 8 columns that point is after "e" (5 + 3 = 8), and the "i" then
// makes 9 and triggers the cut.
TEST(TextTest, ShortensToColumnsNeverInsideACharacterOrAnEscape) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t columns;
    std::string shown;
    std::size_t width;
  };
  // The width can end below the limit: in "abc\x01\x02" with 9 columns, the first escape brings
  // the count to 7, which leaves no room for "...", so the cut goes back to "abc" and fills only
  // 6. With "ab" in front instead, the escape ends at 6 and stays.
  const Case cases[] = {
      {"fits", "abcdefgh", 8, "abcdefgh", 8},
      {"one column too many", "abcdefghi", 8, "abcde...", 8},
      {"two-byte letters count one column each", "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", 4,
       "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", 4},
      {"wide characters count two", "\xE6\x9D\xB1\xE4\xBA\xAC\xE6\x9D\xB1", 6,
       "\xE6\x9D\xB1\xE4\xBA\xAC\xE6\x9D\xB1", 6},
      {"a wide character that would pass the cut stays out",
       "a\xE6\x9D\xB1\xE4\xBA\xAC\xE6\x9D\xB1", 6, "a\xE6\x9D\xB1...", 6},
      {"combining mark takes no column",
       "e\xCC\x81"
       "abc",
       4,
       "e\xCC\x81"
       "abc",
       4},
      // Marks and jamo that join the character before them take none.
      {"Devanagari virama", "\xE0\xA4\x95\xE0\xA5\x8D", 1, "\xE0\xA4\x95\xE0\xA5\x8D", 1},
      {"Arabic superscript alef", "\xD9\x84\xD9\xB0", 1, "\xD9\x84\xD9\xB0", 1},
      {"Thai tone mark", "\xE0\xB8\x81\xE0\xB9\x88", 1, "\xE0\xB8\x81\xE0\xB9\x88", 1},
      {"kana voiced sound mark", "\xE3\x81\x8B\xE3\x82\x99", 2, "\xE3\x81\x8B\xE3\x82\x99", 2},
      {"Hangul syllable of three jamo", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2,
       "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2},
      {"wide emoji", "\xE2\x8C\x9A\xF0\x9F\x9B\xB8", 4, "\xE2\x8C\x9A\xF0\x9F\x9B\xB8", 4},
      {"a wide emoji past the cut stays out", "ab\xE2\x8C\x9A\xE2\x8C\x9A", 5, "ab...", 5},
      {"escape kept whole", "ab\x01\x02", 9, "ab\\x01...", 9},
      {"escapes that fit", "\x01x", 5, "\\x01x", 5},
      {"escape never cut", "abc\x01\x02", 9, "abc...", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects a width of 0, so a call that left this untouched would fail.
    std::size_t width = 0;
    EXPECT_EQ(PrintableInColumns(c.text, c.columns, &width), c.shown);
    EXPECT_EQ(width, c.width);
  }
}

TEST(TextTest, CommentLinesStayInsideTheCommentReach) {
  EXPECT_EQ(CommentLine("a\tb", ": 2 channels"), "; a\\x09b: 2 channels\n");
  // Each escape or UTF-8 character is kept whole or dropped whole.
  for (const std::string& quoted :
       {std::string(300, '\t'), std::string(200, 'x') + std::string(40, '\x01'),
        std::string(150, '\xC3') + "\xA9", std::string(126, 'x') + std::string(64, '\t')}) {
    // All four inputs are far too long once printable, the shortest being 200 + 40 * 4 = 360
    // characters, so each must be cut.
    std::string line = CommentLine(quoted, " rest");
    SCOPED_TRACE(line);
    // The line end is not counted towards the 255.
    EXPECT_LE(line.size() - 1, 255u);
    EXPECT_TRUE(line.ends_with("... rest\n"));
    // Takes off "; " in front (2) and "... rest" with its line end behind (9), leaving just the
    // kept part of the quoted text.
    std::string shown = line.substr(2, line.size() - 2 - 9);
    // What is kept must be the unchanged beginning of the full printable form.
    EXPECT_EQ(Printable(quoted).substr(0, shown.size()), shown);
  }
}

}  // namespace
}  // namespace chantab::analysis
