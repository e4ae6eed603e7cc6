/*
 * Runs descriptions through ExplainDescription and FormatExplained and compares the printed lines
 * in full, so a shifted column fails as well as a wrong word. Most tests are tables of cases that
 * go through Explained. The test of stops looks at the ExplainedLine entries instead and holds
 * them against the status of CompileInMemory, so that explain and the compiler cannot drift apart
 * unnoticed. The last test covers the coloured form, where escape sequences must not disturb the
 * padding.
 */
#include "analysis/explain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/compile_in_memory.h"

namespace chantab::analysis {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The whole explanation, each line ending in "\n".
std::string Explained(const std::string& description, bool colour = false) {
  std::string text;
  // Uses the overload that runs the check itself, so the wording of the stop is tested along with
  // the rest.
  for (const ExplainedLine& line : ExplainDescription(description)) {
    text += FormatExplained(line, colour) + "\n";
  }
  return text;
}

// One description and everything explain should print for it.
struct ExplainCase {
  const char* name;
  std::string description;
  std::string expected;  // raw strings: the columns line up as printed
};

// The first case puts each kind of line but kOutside into one file, so it also shows how the
// record carries over between lines that are not neighbours. The others cover the ways to stop and
// the shortened echo.
TEST(ExplainTest, SaysWhatEachLineDoes) {
  const ExplainCase cases[] = {
      {"every_kind_of_line",
       "; Riverside\n"
       "474000\n"
       "\n"
       "NAME =\n"
       "NAME = Riverside Cable ; shown\n"
       "FREQ = 5\n"
       "= x\n"
       "name = Other\n"
       "482000, 6900, 256\n"
       "$C350, 10\n"
       "64\n"
       "   \t\n"
       "498000, 12a\n"
       "506000\n"
       "; after the stop\n"
       "1,2,3,4,5\n",
       R"(   1  ; Riverside                           ignored: comment
   2  474000                                Record: 0000, 474000*, 06875, 64
   3                                        ignored: blank
   4  NAME =                                ignored: NAME without a value
   5  NAME = Riverside Cable ; shown        name "Riverside Cable"
   6  FREQ = 5                              ignored: key "FREQ" is not NAME
   7  = x                                   ignored: "=" without a key
   8  name = Other                          ignored: second NAME (the name is on line 5)
   9  482000, 6900, 256                     Record: 0001, 482000*, 06900*, 256*
  10  $C350, 10                             Record: 0010*, 050000*, 06900, 256
  11  64                                    Record: 0011, 050000, 06900, 64*
  12                                        ignored: blank
  13  498000, 12a                           stop: "12a" is not an integer (conversion error)
  14  506000                                not compiled: chantab stops at line 13
  15  ; after the stop                      ignored: comment
  16  1,2,3,4,5                             not compiled: chantab stops at line 13
)"},
      {"too_many_numbers", "NAME = A\n474000\n1, 2, 3, 4, 5\n",
       R"(   1  NAME = A                              name "A"
   2  474000                                Record: 0000, 474000*, 06875, 64
   3  1, 2, 3, 4, 5                         stop: more than 4 numbers on a line
)"},
      {"name_too_long_stops_before_any_record",
       "474000\nNAME = " + std::string(65, 'n') + "\n482000\n",
       R"(   1  474000                                not compiled: chantab stops in the name pass
   2  NAME = nnnnnnnnnnnnnnnnnnnnnnnnnn...  stop: table name is 65 bytes long, at most 64 fit
   3  482000                                not compiled: chantab stops in the name pass
)"},
      {"missing_name_at_the_empty_name_line", "474000\nNAME = ; none\n",
       R"(   1  474000                                not compiled: chantab stops in the name pass
   2  NAME = ; none                         stop: missing table name: no "NAME = ..." line with a value
)"},
      {"missing_name_in_an_empty_file", "",
       R"(   1                                        stop: missing table name: no "NAME = ..." line with a value
)"},
      {"long_lines_shortened_in_the_echo_only",
       "NAME = A\n" + std::string(40, ' ') + "474000, 7000, 128, 3 ; a\tb\n",
       R"(   1  NAME = A                              name "A"
   2                                   ...  Record: 0003*, 474000*, 07000*, 128*
)"},
  };
  for (const ExplainCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Explained(c.description), c.expected);
  }
}

// Two concerns share this table: echoes whose bytes and columns differ in number, and files that a
// Ctrl-Z ends early.
TEST(ExplainTest, KeepsTheFactsInLineAndShowsTextAfterACtrlZAsOutside) {
  // The wide characters fill two columns each. "474000 ;" and 23 letters make 31 columns, one wide
  // character 33, and "..." fills the 36. With \x01 in that place the escape needs four columns,
  // 35 in all, and leaves no room for the dots; so it is dropped whole and two blanks pad the 34
  // columns. The byte of a Ctrl-Z is counted from 1 within its line: after "474000" it is byte 7.
  // A Ctrl-Z followed only by blanks gives no outside line.
  const ExplainCase cases[] = {
      {"letters of two bytes and wide characters pad by columns",
       "NAME = Z\xC3\xBCrich\n474000 ; \xE6\x9D\xB1\xE4\xBA\xAC\n",
       "   1  NAME = Z\xC3\xBCrich                         name \"Z\xC3\xBCrich\"\n"
       "   2  474000 ; \xE6\x9D\xB1\xE4\xBA\xAC                         Record: 0000, 474000*, "
       "06875, 64\n"},
      {"a long line of wide characters is cut by columns",
       "NAME = A\n474000 ;" + std::string(23, 'x') + "\xE6\x9D\xB1\xE4\xBA\xAC\xE6\x9D\xB1\n",
       "   1  NAME = A                              name \"A\"\n"
       "   2  474000 ;xxxxxxxxxxxxxxxxxxxxxxx\xE6\x9D\xB1...  Record: 0000, 474000*, "
       "06875, 64\n"},
      {"an escape is shown whole or not at all",
       "NAME = A\n474000 ;" + std::string(23, 'x') + "\x01\x02x\n",
       "   1  NAME = A                              name \"A\"\n"
       "   2  474000 ;xxxxxxxxxxxxxxxxxxxxxxx...    Record: 0000, 474000*, 06875, 64\n"},
      {"text after a Ctrl-Z inside a line",
       "NAME = A\n474000\x1a"
       "482000\r\nx\n",
       R"(   1  NAME = A                              name "A"
   2  474000                                Record: 0000, 474000*, 06875, 64
   2  \x1a482000                            outside the file: the Ctrl-Z at byte 7 ends it
   3  x                                     outside the file: after the Ctrl-Z on line 2
)"},
      {"text after a Ctrl-Z at the start of a line", "NAME = A\n\x1a;x\n",
       R"(   1  NAME = A                              name "A"
   2  \x1a;x                                outside the file: the Ctrl-Z at byte 1 ends it
)"},
      {"a NAME line after a Ctrl-Z gives no name", "junk\n\x1aNAME=x\n",
       R"(   1  junk                                  stop: missing table name: no "NAME = ..." line with a value
   2  \x1aNAME=x                            outside the file: the Ctrl-Z at byte 1 ends it
)"},
      {"a Ctrl-Z first in the file: chantab reads one empty line", "\x1aNAME=x\n474000\n",
       R"(   1                                        stop: missing table name: no "NAME = ..." line with a value
   1  \x1aNAME=x                            outside the file: the Ctrl-Z at byte 1 ends it
   2  474000                                outside the file: after the Ctrl-Z on line 1
)"},
      {"only blanks after a Ctrl-Z", "NAME = A\n474000\n\x1a\r\n",
       R"(   1  NAME = A                              name "A"
   2  474000                                Record: 0000, 474000*, 06875, 64
)"},
  };
  for (const ExplainCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Explained(c.description), c.expected);
  }
}

// A description has at most one stop, and a missing or overlong name comes before a bad number
// even when the number stands on an earlier line.
TEST(ExplainTest, ShowsTheOneStopWhereChantabStops) {
  // Shared by the cases in which no NAME line has a value, whatever else is wrong with the file.
  const std::string missing = "missing table name: no \"NAME = ...\" line with a value";
  struct Case {
    const char* name;
    std::string description;
    std::uint64_t stop_line;  // 0: chantab compiles the file
    std::string stop;
  };
  const Case cases[] = {
      {"bad token at 1:1 without a NAME line", "x\n", 1, missing},
      {"bad token at 1:1 and numbers after it", "x, 5\n474000\n", 1, missing},
      {"too many numbers at 1:1 without a NAME line", "1,2,3,4,5\n", 1, missing},
      {"empty number at 1:1 without a NAME line", ",5\n", 1, missing},
      {"bad token at 1:1 and an empty NAME line", "12a\nNAME =\n", 2, missing},
      {"bad token at 1:1 and a NAME line too long", "x\nNAME = " + std::string(65, 'n') + "\n", 2,
       "table name is 65 bytes long, at most 64 fit"},
      {"bad token at 1:1 before the NAME line", "x\nNAME = A\n", 1,
       "\"x\" is not an integer (conversion error)"},
      {"bad token after a lone CR", "NAME = A\n474000\r\n\rx\n", 3,
       "\"x\" is not an integer (conversion error)"},
      {"a NAME line only after a Ctrl-Z", "junk\n\x1aNAME=x\n", 1, missing},
      {"a NAME line only after a Ctrl-Z that starts the file", "\x1aNAME=x\n474000\n", 1, missing},
      {"compiles", "NAME = A\n474000\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gathers every stop and not just the first, so that a second one fails the test.
    std::vector<std::string> stops;
    for (const ExplainedLine& line : ExplainDescription(c.description)) {
      if (line.kind == ExplainedLine::Kind::kStop) {
        stops.push_back(std::to_string(line.number) + ": " + line.what);
      }
    }
    if (c.stop_line == 0) {
      EXPECT_THAT(stops, IsEmpty());
    } else {
      // ElementsAre with one matcher also demands that there is exactly one stop.
      EXPECT_THAT(stops, ElementsAre(std::to_string(c.stop_line) + ": " + c.stop));
    }
    // Checks the table of cases against the compiler itself, in both directions: a failing status
    // where a stop is expected, and success where none is.
    EXPECT_EQ(CompileInMemory(c.description).status != 0, c.stop_line != 0);
  }
}

// The same description is printed both ways, so the two expected texts differ only by the escape
// sequences.
TEST(ExplainTest, ColoursOnlyWhenAsked) {
  const std::string description = "NAME = A\n474000, 6900\nx\n";
  EXPECT_EQ(Explained(description, false),
            R"(   1  NAME = A                              name "A"
   2  474000, 6900                          Record: 0000, 474000*, 06900*, 64
   3  x                                     stop: "x" is not an integer (conversion error)
)");
  // Spelled out here and not shared with the code under test, so that a changed colour shows up as
  // a failure.
  const std::string bold = "\x1b[1m";
  const std::string red = "\x1b[31m";
  const std::string reset = "\x1b[0m";
  // The line itself by the kind of each piece: the key, the name, a
  // frequency, a symbol rate, the token where chantab stops.
  const std::string key = "\x1b[1;34m";
  const std::string frequency = "\x1b[36m";
  const std::string symbol_rate = "\x1b[33m";
  const std::string bad = "\x1b[1;4;31m";
  // The padding leaves out the escape sequences: "NAME = A" fills 8 columns, so 28 blanks and the
  // 2 of the gap follow it. In the facts only the fields set by the line are bold; the index 0000
  // and the constellation 64 stay plain.
  EXPECT_EQ(Explained(description, true),
            "   1  " + key + "NAME" + reset + " = " + bold + "A" + reset +
                "                              " + bold + "name \"A\"" + reset + "\n   2  " +
                frequency + "474000" + reset + ", " + symbol_rate + "6900" + reset +
                "                          Record: 0000, " + bold + "474000*" + reset + ", " +
                bold + "06900*" + reset + ", 64\n   3  " + bad + "x" + reset +
                "                                     " + red +
                "stop: \"x\" is not an integer (conversion error)" + reset + "\n");
  // A line cut to its 36 columns keeps its colours up to the cut.
  const std::string long_line = "NAME = A\n474000, 6900, 64 ; " + std::string(40, 'c') + "\n";
  // The second entry, lines[1], is the long one.
  std::vector<ExplainedLine> lines = ExplainDescription(long_line);
  // The text up to the first "c" takes 19 columns, so 14 letters and "..." make up the 36. The
  // colour is reset before the dots, which keeps it from running on into the padding and the
  // facts.
  EXPECT_THAT(FormatExplained(lines[1], true),
              ::testing::StartsWith("   2  " + frequency + "474000" + reset + ", " + symbol_rate +
                                    "6900" + reset + ", " + "\x1b[35m64" + reset +
                                    " \x1b[90m; cccccccccccccc" + reset + "...  Record: "));
}

}  // namespace
}  // namespace chantab::analysis
