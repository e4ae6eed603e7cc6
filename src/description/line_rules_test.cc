/*
 * Checks the rules for single lines against tables: what is left without the comment, which name
 * candidate a line gives, and which numbers, columns and failures come out of it. ExpectRulesAgree
 * compares the one-pass rule with the general one, but only for lines the first one answers, so a
 * test of its own demands that answer for the common lines. The last test takes a NumberReading
 * apart into tokens, commas and unread text and holds its verdict against ApplyRecordRule.
 */
#include "description/line_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace chantab::description {
namespace {

TEST(CleanLineTest, CommentReachesOver255CharactersOnly) {
  struct Case {
    std::string line;
    std::string text;
  };
  const std::string a300(300, 'a');
  // Only the first ";" counts; a later one within reach is comment too. In the last case 301 bytes
  // run from the ";" on, 255 of them go and 46 stay.
  const Case cases[] = {
      {"1,2", "1,2"},
      {"1,2 ; x=y", "1,2 "},
      {";", ""},
      {"a;b;c", "a"},
      // ";" plus 254 characters: all of them are comment.
      {"7;" + std::string(254, 'a'), "7"},
      // ";" plus 255 characters: the last one comes back.
      {"7;" + std::string(254, 'a') + "b", "7b"},
      {"7;" + a300, "7" + std::string(46, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 20));
    CleanLine clean(c.line);
    EXPECT_EQ(clean.text(), c.text);
  }
}

TEST(CleanLineTest, ColumnsOfTextThatCameBackCountFromTheLineAsRead) {
  // The ";" stands at index 2 and the blanks fill 3 to 256, so "c" is at index 257, column 258.
  CleanLine clean("ab;" + std::string(254, ' ') + "cd");
  ASSERT_EQ(clean.text(), "abcd");
  EXPECT_TRUE(clean.joined());
  EXPECT_EQ(clean.comment_column(), 3u);
  EXPECT_EQ(clean.ColumnOf(1), 2u);
  EXPECT_EQ(clean.ColumnOf(2), 258u);
}

TEST(NameCandidateTest, FollowsTheNamePassRule) {
  struct Case {
    std::string line;
    std::optional<std::string> candidate;
  };
  // "\x01" is a blank and is trimmed at the end, while the two blanks inside the name stay. Bytes
  // such as "\xe9" are kept, because blanks are tested as unsigned values. A value of 255 blanks
  // is cut before "late" and leaves an empty candidate.
  const Case cases[] = {
      {"NAME = Test ; first list", "Test"},
      {"name=Test", "Test"},
      {"\tName\t=\tMy  Line-up\x01", "My  Line-up"},
      {"NAME = a=b, c", "a=b, c"},
      {"NAME =", ""},
      {"NAME = ; only a comment", ""},
      {"= Test", std::nullopt},
      {"; NAME = Test", std::nullopt},
      {"N A M E = Test", std::nullopt},
      {"NAMES = Test", std::nullopt},
      {"nAmE = \xe9t\xe9", "\xe9t\xe9"},
      {"NAME", std::nullopt},
      {"474000", std::nullopt},
      {"NAME =" + std::string(255, 'v') + "w", std::string(255, 'v')},
      {"NAME =" + std::string(255, ' ') + "late", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 30));
    // The optionals compare as a whole, so an empty candidate does not pass for a line that gives
    // none.
    EXPECT_EQ(NameCandidate(c.line), c.candidate);
  }
}

// The one-pass rule, where it answers, gives what the general rule gives:
// result, values, columns and failure column. True when it answered.
bool ExpectRulesAgree(std::string_view line) {
  NumberLine one_pass;
  if (!ApplyCommonRecordRule(line, one_pass)) {
    // No failure in itself: such a line belongs to the general rule, and the caller decides
    // whether that is acceptable.
    return false;
  }
  NumberLine general = ApplyGeneralRecordRule(line);
  EXPECT_EQ(one_pass.result, general.result);
  EXPECT_EQ(one_pass.count, general.count);
  // Compares the whole arrays, so places past the count must be 0 in both.
  EXPECT_EQ(one_pass.values, general.values);
  EXPECT_EQ(one_pass.columns, general.columns);
  EXPECT_EQ(one_pass.failure_column, general.failure_column);
  return true;
}

TEST(RecordRuleTest, SplitsConvertsAndRejects) {
  using R = NumberLine::Result;
  struct Case {
    std::string line;
    R result;
    std::vector<std::int32_t> values;
    std::size_t failure_column = 0;
  };
  // Blanks split nothing, so "1 2" is one token that fails at column 1. Errors count from the
  // left: "x,1,2,3,4" fails on "x" before there are too many numbers. Text from behind a comment
  // joins directly, which makes 12 out of "1" and "2", but a blank in between spoils the number.
  // The literal "\0" is kept apart from "12" because "\012" would be a single octal escape.
  const Case cases[] = {
      {"1,2", R::kNumbers, {1, 2}},
      {" 1 , 2 ", R::kNumbers, {1, 2}},
      {"1,2,", R::kNumbers, {1, 2}},
      {"1,2,3,4,", R::kNumbers, {1, 2, 3, 4}},
      {"\t474000,\x0b$1AF0\t", R::kNumbers, {474000, 0x1AF0}},
      {"1,2 ; x=y", R::kNumbers, {1, 2}},
      {"", R::kIgnored, {}},
      {"   \t ", R::kIgnored, {}},
      {"; comment only", R::kIgnored, {}},
      {"1,2 = 3", R::kIgnored, {}},
      {"=5", R::kIgnored, {}},
      {"NAME = Test", R::kIgnored, {}},
      {"1,,2", R::kConversionError, {}, 3},
      {",5", R::kConversionError, {}, 1},
      {",", R::kConversionError, {}, 1},
      {"1 2", R::kConversionError, {}, 1},
      {"1, 2x", R::kConversionError, {}, 4},
      {"1,2,3,4,5", R::kTooManyNumbers, {}, 9},
      {"1,2,3,4,,", R::kTooManyNumbers, {}, 9},
      {"1,2,3,4,x", R::kTooManyNumbers, {}, 9},
      {"x,1,2,3,4", R::kConversionError, {}, 1},
      {"1,2,3,4, 5", R::kTooManyNumbers, {}, 10},
      {"7;" + std::string(300, 'a'), R::kConversionError, {}, 1},
      {std::string("12\0ab", 5), R::kConversionError, {}, 1},
      {std::string("\0"
                   "12\0",
                   4),
       R::kNumbers,
       {12}},
      {std::string(3000, ' ') + "474000 , 64" + std::string(3000, ' '), R::kNumbers, {474000, 64}},
      {"-5", R::kNumbers, {-5}},
      {"+5", R::kNumbers, {5}},
      {"0x1F", R::kNumbers, {31}},
      {"x1F", R::kNumbers, {31}},
      {"12345678", R::kNumbers, {12345678}},
      {"0000001", R::kNumbers, {1}},
      {"5 ;" + std::string(254, 'c') + ",6", R::kNumbers, {5, 6}},
      {"1;" + std::string(254, 'c') + "2", R::kNumbers, {12}},
      {"1;" + std::string(254, 'c') + " 2", R::kConversionError, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line.substr(0, 30) + "\"");
    // The result is not checked, since this table also holds lines that the one-pass rule
    // declines.
    ExpectRulesAgree(c.line);
    NumberLine parsed = ApplyRecordRule(c.line);
    EXPECT_EQ(parsed.result, c.result);
    // A failed line has a count of 0, so its expected list is empty.
    EXPECT_EQ(
        std::vector<std::int32_t>(parsed.values.begin(), parsed.values.begin() + parsed.count),
        c.values);
    EXPECT_EQ(parsed.failure_column, c.failure_column);
  }
}

// Numbers are read several bytes at a time: every length of digit run, at
// every place in lines short and long, next to every kind of neighbour.
TEST(RecordRuleTest, ReadsDigitRunsOfEveryLengthWhereverTheyStand) {
  using R = NumberLine::Result;
  // Seven digits are the most that are read from a word; from eight on the conversion takes over.
  // 2147483647 is the largest value that fits, and the next run is one above it. Leading zeros
  // make a run long without making its value large.
  const std::string runs[] = {
      "7",          "42",         "256",       "6900",       "474000",
      "1234567",    "12345678",   "123456789", "2147483647", "00000000000474000",
      "2147483648", "99999999999"};
  // What follows a run: an end, a separator, or a byte that spoils the token
  // (neighbours of the digits in the byte table, and a byte with the high bit).
  const std::string tails[] = {"", ",", " ", ";c", ",5", "/", ":", "\xb0", "\xb9", "x"};
  // Zero to nine blanks in front give lines shorter and longer than eight bytes, with runs near
  // the end and far from it, so each way of loading in WordAt gets its turn.
  for (std::size_t lead = 0; lead < 10; ++lead) {
    for (const std::string& run : runs) {
      for (const std::string& tail : tails) {
        const std::string line = std::string(lead, ' ').append(run).append(tail);
        SCOPED_TRACE("line \"" + line + "\"");
        // Read as 64 bits, so that the runs too large for the rule still have their true value
        // here.
        const long long expected = std::stoll(run);
        const bool fits = expected <= 2147483647;
        // "/" and ":" lie just below '0' and just above '9'; 0xB0 and 0xB9 equal '0' and '9' but
        // for the high bit. For the empty tail, `tail[0]` is the string's closing NUL and matches
        // none of these.
        const bool spoiled =
            tail == "/" || tail == ":" || tail[0] == '\xb0' || tail[0] == '\xb9' || tail == "x";
        ExpectRulesAgree(line);
        NumberLine parsed = ApplyRecordRule(line);
        if (!fits || spoiled) {
          EXPECT_EQ(parsed.result, R::kConversionError);
          // The failure is placed at the token's start, not at the byte that spoils it.
          EXPECT_EQ(parsed.failure_column, lead + 1);
          continue;
        }
        ASSERT_EQ(parsed.result, R::kNumbers);
        // Of the tails that spoil nothing, only ",5" adds a number.
        ASSERT_EQ(parsed.count, tail == ",5" ? 2u : 1u);
        EXPECT_EQ(parsed.values[0], expected);
        EXPECT_EQ(parsed.columns[0], lead + 1);
      }
    }
  }
}

// The agreement above holds only where the one-pass rule answers: it must
// answer for the lines people write, signs and hexadecimal included.
TEST(RecordRuleTest, OnePassRuleTakesTheCommonLines) {
  // Signs, hexadecimal and runs of eight digits go through the conversion within the one pass. The
  // last line has 254 bytes from its ";" on, so its comment stays within reach.
  const std::string lines[] = {
      "",       "  ",           "; comment", "474000",  " 474000, 6900 ,256 ; c",     "1,2,3,4,",
      "-5, +5", "0x1F,x1F,$1f", "12345678",  "0000001", "7;" + std::string(253, 'c'),
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE("line \"" + line.substr(0, 30) + "\"");
    EXPECT_TRUE(ExpectRulesAgree(line));
  }
}

TEST(RecordRuleTest, GivesTheColumnOfEachToken) {
  // The first number starts at index 2. Its comma is at 8 and two blanks follow, so "6900" starts
  // at 11; the next comma is at 16 and "256" starts at 17. Columns are one higher.
  NumberLine parsed = ApplyRecordRule("  474000,  6900 ,256");
  ASSERT_EQ(parsed.count, 3u);
  EXPECT_EQ(parsed.columns[0], 3u);
  // In the cleaned text "5 ,6" the "6" has index 3, behind the seam at 2, so its column is 3 + 255
  // + 1.
  EXPECT_EQ(ApplyRecordRule("5 ;" + std::string(254, 'c') + ",6").columns[1], 259u);
  EXPECT_EQ(parsed.columns[1], 12u);
  EXPECT_EQ(parsed.columns[2], 18u);
}

// What each tool shows of a line: each token's text, how it is written, the
// commas and the text never read, all from the one reading.
TEST(NumberReadingTest, GivesEachTokenItsPlaceAndWrittenForm) {
  struct Case {
    std::string line;
    std::vector<std::string> tokens;  // "text" or "text:form", form of sign and "h" for hex
    std::size_t commas;
    std::string unread;
  };
  // The unread "5 ,6" keeps its inner blank and comma, and that comma is not among the four
  // counted. In "1,,2" the empty field is a token too: the one on which the rule stops.
  const Case cases[] = {
      {"  474000,  6900 ,256", {"474000", "6900", "256"}, 2, ""},
      {"+$40, 0x0000000040, -x10, +7", {"+$40:+h", "0x0000000040:h", "-x10:-h", "+7:+"}, 3, ""},
      {"1,2,3,4, 5 ,6 ", {"1", "2", "3", "4"}, 4, "5 ,6"},
      {"1, 2x , 3 ;c", {"1", "2x"}, 2, "3"},
      {"1,,2", {"1", ""}, 2, "2"},
      {"1;" + std::string(254, 'c') + "2", {"12"}, 0, ""},
      {"NAME = x", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line.substr(0, 30) + "\"");
    NumberReading reading(c.line);
    std::vector<std::string> tokens;
    for (const NumberToken& token : reading.tokens()) {
      // The offsets are into the cleaned text, not the line: "12" in the case with the long
      // comment stands nowhere in the line as such.
      std::string shown(reading.clean().text().substr(token.begin, token.end - token.begin));
      std::string form = token.sign != 0 ? std::string(1, token.sign) : "";
      form += token.hexadecimal ? "h" : "";
      tokens.push_back(form.empty() ? shown : shown + ":" + form);
    }
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(reading.commas().size(), c.commas);
    for (std::size_t comma : reading.commas()) {
      EXPECT_EQ(reading.clean().text()[comma], ',');
    }
    // With nothing unread both offsets are equal, which gives an empty text.
    EXPECT_EQ(reading.clean().text().substr(reading.unread_begin(),
                                            reading.unread_end() - reading.unread_begin()),
              c.unread);
    // The verdict the compiler takes is this reading's.
    NumberLine verdict = ApplyRecordRule(c.line);
    // ApplyRecordRule may have answered by the one-pass rule, so this compares the two ways once
    // more.
    NumberLine read = reading.ToNumberLine();
    EXPECT_EQ(verdict.result, read.result);
    EXPECT_EQ(verdict.values, read.values);
    EXPECT_EQ(verdict.columns, read.columns);
    EXPECT_EQ(verdict.failure_column, read.failure_column);
  }
}

}  // namespace
}  // namespace chantab::description
