/*
 * Runs small channel descriptions, held as strings, through CheckDescription and compares what
 * comes back: formatted lines, places, lengths, codes, record counts and the file that a fix
 * leaves. Nearly all tests are tables of cases walked in a loop, where SCOPED_TRACE names the case
 * that failed. Two helpers do the common work: one checks a text without options, the other turns
 * its diagnostics into lines in the order given, so that a comparison covers order as well as
 * wording. Where the check has to agree with the compiler, the text also goes through
 * CompileInMemory and the resulting tables or record counts are compared. The tests share no state
 * and need no order among themselves.
 */
#include "analysis/check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/table_bytes.h"
#include "driver/compile_in_memory.h"
#include "table/format.h"

namespace chantab::analysis {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Passes no options, so frequencies are held against a channel plan only where the text itself
// names one. A std::string converts to a string_view of its full length, so zero bytes inside a
// case reach the check instead of ending the text.
CheckResult Check(const std::string& text) {
  return CheckDescription(text);
}

// Keeps the order of the result, which the comparisons rely on. A formatted line shows place,
// severity and text only; tests of length, code, related place or fix must read the Diagnostic
// itself.
std::vector<std::string> Diagnostics(const std::string& text) {
  std::vector<std::string> lines;
  for (const Diagnostic& diagnostic : Check(text).diagnostics) {
    lines.push_back(FormatDiagnostic("f.txt", diagnostic));
  }
  return lines;
}

TEST(CheckTest, ReportsOneFaultOfEachKindWithItsPlace) {
  const std::string text =
      "474000\n"
      "FREQ = 5\n"
      "NAME = Lineup\n"
      "name = Other\n"
      "482000, 490000\n"
      "498000, 65\n"
      "490000\n"
      "12a, 5\n"
      "1,2,3,4,5\n"
      "514000 ;" +
      std::string(254, 'x') +
      ",64\n"
      ",5\n"
      "= x\n";
  EXPECT_THAT(
      Diagnostics(text),
      ElementsAre(
          "f.txt:1:1: warning: 1 number line before the NAME line (line 3)",
          "f.txt:2:1: warning: key \"FREQ\" is not NAME: the line is ignored",
          "f.txt:4:1: warning: second NAME line is ignored: the table name comes from line 3",
          "f.txt:5:9: warning: second frequency on this line: 490000 replaces 482000",
          "f.txt:6:9: warning: 65 sets the record index, not a constellation size (64?)",
          "f.txt:7:1: warning: frequency 490000 repeats record 1 (line 5)",
          "f.txt:8:1: error: \"12a\" is not an integer (conversion error)",
          "f.txt:9:9: error: more than 4 numbers on a line",
          "f.txt:10:263: warning: text after the 255-byte reach of the comment at byte 8 "
          "counts again",
          "f.txt:11:1: error: empty number (conversion error)",
          "f.txt:12:1: warning: \"=\" without a key in front: the line is ignored"));
  EXPECT_EQ(FormatSummary("f.txt", Check(text)),
            "f.txt: table \"Lineup\", 4 records, 3 errors, 8 warnings");
}

// Covers which NAME line gives the table its name and how long that name may be. An empty NAME
// line is only a warning if a later one has a value; without one, the error for the missing name
// takes its place, at the "=" of the empty line.
TEST(CheckTest, FollowsTheNamePass) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> diagnostics;
  };
  // One byte over the limit of 64, so that dropping its first byte with substr(1) gives the
  // longest name that fits.
  const std::string long_value(65, 'n');
  std::string sixteen_emoji;
  // Each emoji is 4 bytes in UTF-8, so 16 of them fill the 64 bytes exactly and a 17th makes 68. A
  // limit counted in characters would let both through.
  for (int i = 0; i < 16; ++i) {
    sixteen_emoji += "\xF0\x9F\x93\xBA";  // U+1F4FA television
  }
  const Case cases[] = {
      {"no NAME line",
       "474000\n",
       {"f.txt:1:1: error: missing table name: no \"NAME = ...\" line with a value"}},
      {"only an empty NAME line",
       "474000\nNAME = ; later\n",
       {"f.txt:2:6: error: missing table name: no \"NAME = ...\" line with a value"}},
      {"empty NAME line before the real one",
       "NAME =\n  Name=Real\n",
       {"f.txt:1:6: warning: NAME line without a value is ignored"}},
      {"65 bytes",
       "NAME = " + long_value + "\n",
       {"f.txt:1:8: error: table name is 65 bytes long, at most 64 fit"}},
      {"64 bytes", "NAME = " + long_value.substr(1) + "\n", {}},
      // The table holds bytes, whatever characters they make.
      {"17 emoji are 68 bytes",
       "NAME = " + sixteen_emoji + "\xF0\x9F\x93\xBA\n",
       {"f.txt:1:8: error: table name is 68 bytes long, at most 64 fit"}},
      {"16 emoji are 64 bytes", "NAME = " + sixteen_emoji + "\n", {}},
      {"tab-separated key", "\tname\t=\tTabbed\n474000\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Diagnostics(c.text), c.diagnostics);
  }
  // The formatted lines do not show the name, so the result is asked directly: the empty first
  // NAME line must not win over the second, and a file without a NAME line must give no name
  // rather than an empty one.
  EXPECT_EQ(Check("NAME =\n  Name=Real\n").name, "Real");
  EXPECT_EQ(Check("474000\n").name, std::nullopt);
}

// Covers bytes that an editor hides: CRs without an LF, a byte-order mark, Ctrl-Z and zero bytes.
// Columns count bytes as stored, while tokens are quoted as the compiler reads them, after CRs are
// dropped.
TEST(CheckTest, SaysWhatTheBytesOfTheFileDo) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> diagnostics;
    std::size_t records;
  };
  // Texts with zero bytes are built with an explicit length, because a plain literal would end at
  // the first of them; whoever edits such a text must count again. For example, "NAME = A \0.\n"
  // is 12 bytes and "474000\n" is 7, hence 19. In "1\r13000\r, zz" the two CRs take columns 2 and
  // 8, so zz stands in column 11, not 9. In the CR-only file three CRs are stored but two are
  // counted, as the last has no text after it to join.
  const Case cases[] = {
      {"words after a long comment come back into the token",
       "NAME = A\n113000 ;" + std::string(254, 'c') + "5\n",
       {"f.txt:2:1: error: \"113000 5\" is not an integer (conversion error)",
        "f.txt:2:263: warning: text after the 255-byte reach of the comment at byte 8 "
        "counts again"},
       0},
      {"columns count the CRs that reading drops",
       "NAME = A\n1\r13000\r, zz\n",
       {"f.txt:2:2: warning: a CR without an LF ends no line: chantab drops it and joins the text "
        "around it (2 such CRs on this line)",
        "f.txt:2:11: error: \"zz\" is not an integer (conversion error)"},
       0},
      {"CR-only line ends make one line",
       "NAME = A\r113000\r121000\r",
       {"f.txt:1:9: warning: a CR without an LF ends no line: chantab drops it and joins the text "
        "around it (2 such CRs on this line)"},
       0},
      {"CRs that join nothing", "NAME = A\r\r\n\r474000\r\n", {}, 1},
      {"columns after a CR at the start and CR LF ends",
       "NAME = A\r\n\r\r 474000, zz \r\r\n",
       {"f.txt:2:12: error: \"zz\" is not an integer (conversion error)"},
       0},
      {"byte-order mark",
       "\xEF\xBB\xBFNAME = A\n474000\n",
       {"f.txt:1:1: warning: the file starts with a UTF-8 byte-order mark; chantab reads it as "
        "part of the first line",
        "f.txt:1:1: warning: key \"\\xef\\xbb\\xbfNAME\" is not NAME: the line is ignored",
        "f.txt:1:1: error: missing table name: no \"NAME = ...\" line with a value"},
       0},
      {"text after a Ctrl-Z",
       "NAME = A\n474000\x1a\n482000\n",
       {"f.txt:2:7: warning: Ctrl-Z ends the file for chantab: the 8 bytes after it are not read"},
       1},
      {"a Ctrl-Z at the end", "NAME = A\n474000\n\x1a\r\n", {}, 1},
      {"a NAME line after a Ctrl-Z",
       "junk\n\x1aNAME=x\n474000\n",
       {"f.txt:1:1: error: \"junk\" is not an integer (conversion error)",
        "f.txt:1:1: error: missing table name: no \"NAME = ...\" line with a value",
        "f.txt:2:1: warning: Ctrl-Z ends the file for chantab: the 14 bytes after it are not read"},
       0},
      {"a Ctrl-Z first in the file",
       "\x1aNAME=x\n474000\n",
       {"f.txt:1:1: warning: Ctrl-Z ends the file for chantab: the 14 bytes after it are not read",
        "f.txt:1:1: error: missing table name: no \"NAME = ...\" line with a value"},
       0},
      {"zero byte in the name",
       std::string("NAME = A \0.\n474000\n", 19),
       {"f.txt:1:10: warning: zero byte in the table name: the table keeps only \"A \", the 2 "
        "bytes before it"},
       1},
      {"zero bytes padding a description",
       "NAME=x\n474000\n" + std::string(42, '\0'),
       {"f.txt:3:1: warning: 42 zero bytes, the first here: chantab reads them as blanks, but "
        "text files hold none"},
       1},
      {"one zero byte between numbers",
       std::string("NAME = A\n474000,\0 6900\n", 23),
       {"f.txt:2:8: warning: zero byte: chantab reads it as a blank, but text files hold none"},
       1},
      {"zero bytes in and after the name, in a comment, after a Ctrl-Z",
       std::string("NAME = A \0.\0\n474000 ;\0\n\x1a\0\0", 26),
       {"f.txt:1:10: warning: zero byte in the table name: the table keeps only \"A \", the 2 "
        "bytes before it",
        "f.txt:1:12: warning: 2 zero bytes, the first here: chantab reads them as blanks, but "
        "text files hold none"},
       1},
      {"name longer than the value the compiler reads",
       "NAME = " + std::string(300, 'n') + "\n474000\n",
       {"f.txt:1:8: error: table name is 300 bytes long, at most 64 fit"},
       0},
      {"record before any frequency",
       "NAME = A\n6900, 64\n474000\n",
       {"f.txt:2:1: warning: record 0 is written with frequency 0: no line before it gives a "
        "frequency"},
       2},
      {"record index given twice",
       "NAME = A\n113000, 5\n121000, 5\n",
       {"f.txt:3:9: warning: record index 5 repeats the record of line 2"},
       2},
      {"records up to the first error",
       "NAME = A\n474000\nzz\n482000\n",
       {"f.txt:3:1: error: \"zz\" is not an integer (conversion error)"},
       1},
  };
  // The record count is compared beside the wording because a warning leaves the records in place
  // while an error cuts them off: in the last case 474000 is written, and 482000 after the bad
  // line is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Diagnostics(c.text), c.diagnostics);
    EXPECT_EQ(Check(c.text).records, c.records);
  }
}

// Covers `length`, which the formatted line leaves out. It counts bytes as stored, so it can be
// longer than the token quoted in the text, and it is 0 where there is nothing to mark, as for an
// empty number.
TEST(CheckTest, GivesEachDiagnosticTheExtentOfWhatItIsAbout) {
  struct Case {
    const char* name;
    std::string text;
    // Picks the one diagnostic meant, as a text may give several: "474000\n1\r2a" style cases are
    // told apart by wording, not by position, since the position is what is tested.
    std::string starts;  // the start of the diagnostic's text
    std::uint64_t line;
    std::size_t column;
    std::size_t length;
  };
  // Together with the ";" in front of it this fills the 255 bytes a comment can reach, so what
  // follows counts as text again. In the case "11;" + reach + "3000" the token is 113000, and its
  // extent spans the comment: 2 + 1 + 254 + 4 = 261 bytes.
  const std::string reach(254, 'c');
  const Case cases[] = {
      {"byte-order mark", "\xEF\xBB\xBFNAME = A\n", "the file starts", 1, 1, 3},
      {"Ctrl-Z", "NAME = A\n474000\x1a\n482000\n", "Ctrl-Z ends", 2, 7, 1},
      {"lone CR", "NAME = A\n1\r13000\r, 5\n", "a CR without", 2, 2, 1},
      {"text after the comment's reach", "NAME = A\n514000 ;" + reach + ",64\n", "text after", 2,
       263, 3},
      {"key", "  Freq = 5\n", "key", 1, 3, 4},
      {"\"=\" without a key", " = x\n", "\"=\" without", 1, 2, 1},
      {"second NAME", "NAME = A\nname = B\n", "second NAME", 2, 1, 4},
      {"NAME without a value", "NAME =\nNAME = A\n", "NAME line without", 1, 6, 1},
      {"no NAME line", "474000\n", "missing table name", 1, 1, 0},
      {"only an empty NAME line", "NAME = ; x\n", "missing table name", 1, 6, 1},
      {"name too long, to its last character", "NAME = " + std::string(65, 'n') + " ; c\n",
       "table name is", 1, 8, 65},
      {"zero byte in the name, with what it cuts off", std::string("NAME = A \0.\n", 12),
       "zero byte", 1, 10, 2},
      {"token that is no integer", "NAME = A\n474000, 12a , 5\n", "\"12a\"", 2, 9, 3},
      {"token with a CR inside, as stored", "NAME = A\n474000, 1\r2a\n", "\"12a\"", 2, 9, 4},
      {"empty number", "NAME = A\n,5\n", "empty number", 2, 1, 0},
      {"text after the fourth number", "NAME = A\n1,2,3,4, 5 ,6 ; c\n", "more than 4", 2, 10, 4},
      {"second frequency on a line", "NAME = A\n482000, 490000\n", "second frequency", 2, 9, 6},
      {"index next to a constellation size", "NAME = A\n498000, 65\n", "65 sets", 2, 9, 2},
      {"record with frequency 0", "NAME = A\n6900, 64\n", "record 0 is written", 2, 1, 4},
      {"repeated record index", "NAME = A\n113000, 5\n121000, +5\n", "record index 5", 3, 9, 2},
      {"repeated frequency", "NAME = A\n490000\n 490000\n", "frequency 490000", 3, 2, 6},
      {"repeated frequency around a comment's reach", "NAME = A\n113000\n11;" + reach + "3000\n",
       "frequency 113000", 3, 1, 261},
      {"number lines before the NAME line", "474000\nNAME = A\n", "1 number line", 1, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds copies, because the result that owns the diagnostics lives only as long as the loop
    // over it.
    std::vector<Diagnostic> found;
    for (const Diagnostic& diagnostic : Check(c.text).diagnostics) {
      if (diagnostic.text.starts_with(c.starts)) {
        found.push_back(diagnostic);
      }
    }
    // Must be an ASSERT: the lines below read found[0]. Exactly one match is wanted, so a
    // diagnostic given twice fails as well as a missing one.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, c.line);
    EXPECT_EQ(found[0].column, c.column);
    EXPECT_EQ(found[0].length, c.length);
  }
}

// Warnings about records, such as repeats or a frequency of 0, would mislead where the compiler
// stops before writing the record, so they are dropped from there on. Warnings about a line's own
// text stay, as they hold whatever happens to the records.
TEST(CheckTest, WarnsOnlyAboutRecordsChantabWrites) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> diagnostics;
    std::size_t records;
  };
  // A name of 65 bytes is an error that leaves no records at all, wherever the line stands: number
  // lines in front of it are not written either, and so get no warning for standing before the
  // name.
  const std::string long_name = "NAME = " + std::string(65, 'n') + "\n";
  const Case cases[] = {
      {"repeated frequency after a stop",
       "NAME=x\n474000\n12a\n474000\n",
       {"f.txt:3:1: error: \"12a\" is not an integer (conversion error)"},
       1},
      {"repeated index after a stop",
       "NAME = A\n113000, 5\n1,2,3,4,5\n121000, 5\n",
       {"f.txt:3:9: error: more than 4 numbers on a line"},
       1},
      {"record without a frequency beside a name too long",
       long_name + "6900, 64\n",
       {"f.txt:1:8: error: table name is 65 bytes long, at most 64 fit"},
       0},
      {"number lines before a name too long",
       "474000\n474000\n" + long_name,
       {"f.txt:3:8: error: table name is 65 bytes long, at most 64 fit"},
       0},
      {"record without a frequency and no name",
       "6900, 64\n",
       {"f.txt:1:1: error: missing table name: no \"NAME = ...\" line with a value"},
       0},
      {"line problems after a stop stay",
       "NAME = A\nzz\n482000, 490000\n498000, 65\nyy\n",
       {"f.txt:2:1: error: \"zz\" is not an integer (conversion error)",
        "f.txt:3:9: warning: second frequency on this line: 490000 replaces 482000",
        "f.txt:4:9: warning: 65 sets the record index, not a constellation size (64?)",
        "f.txt:5:1: error: \"yy\" is not an integer (conversion error)"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Diagnostics(c.text), c.diagnostics);
    EXPECT_EQ(Check(c.text).records, c.records);
    // Compiles the same text to hold the expected count against the compiler and not only against
    // the check. Every case here has an error, so the status must not be 0.
    Compiled compiled = CompileInMemory(c.text);
    EXPECT_NE(compiled.status, 0);
    // A failed compilation can still leave a table with the records written before the stop. Its
    // size without the header, divided by the size of a record, gives their number: one record
    // behind the header gives 1. Where there is no table the count is 0, which also keeps the
    // subtraction from running on a missing one.
    EXPECT_EQ(
        compiled.table ? (compiled.table->size() - table::kHeaderSize) / table::kRecordSize : 0,
        c.records);
  }
}

// Guards against false alarms on ordinary input: a comment line, a line with a frequency alone,
// which takes its other values from the line before, and a record index (7) beside a constellation
// size (64).
TEST(CheckTest, CleanFileGivesOnlyTheSummary) {
  const std::string text = "; Line-up\nNAME = Net\n474000, 6900, 256\n482000\n490000, 64, 7\n";
  CheckResult result = Check(text);
  EXPECT_THAT(result.diagnostics, IsEmpty());
  EXPECT_EQ(FormatSummary("net.txt", result),
            "net.txt: table \"Net\", 3 records, 0 errors, 0 warnings");
}

// The place is the line's first token, 256 in column 2 after the blank, because the repeated
// frequency itself is not written on that line.
TEST(CheckTest, RepeatedFrequencyMayBeCarriedOver) {
  // The second line sets only the constellation: its record keeps 474000.
  EXPECT_THAT(Diagnostics("NAME = N\n474000\n 256\n"),
              ElementsAre("f.txt:3:2: warning: frequency 474000 repeats record 0 (line 2)"));
}
// Fixes and related places are in the line as stored, as the diagnostics
// are: an edit made on the file's bytes hits the token, whatever CRs the
// line holds.
TEST(CheckTest, FixesAndRelatedPlacesAreInTheFileAsStored) {
  struct Case {
    const char* name;
    std::string text;
    // Selects the diagnostic by its code and not by its wording, so that these cases survive a
    // change of the message texts.
    std::string_view code;
    std::optional<TextAt> related;
    std::string fixed;  // the file with the fix made; empty: no fix
  };
  const Case cases[] = {
      {"a lone CR inside the token",
       "NAME = A\r\n113000, 6\r5\r\n",
       "index-not-constellation",
       {},
       "NAME = A\r\n113000, 64\r\n"},
      {"a second name removed with its LF",
       "NAME = A\nNAME = B\n474000\n",
       "second-name",
       {},
       "NAME = A\n474000\n"},
      {"a second name before a Ctrl-Z: the Ctrl-Z stays",
       "NAME = A\nNAME = B\x1a junk",
       "second-name",
       {},
       "NAME = A\n\x1a junk"},
      {"the first record on a frequency, after a CR", "NAME = A\n\r474000\n 256\n",
       "repeated-frequency", TextAt{2, 2, 6, "record 0"}, ""},
      {"the first record with an index", "NAME = A\n474000, 5 ; x\n482000\n490000, 5\n",
       "repeated-index", TextAt{2, 9, 1, "record 5"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Diagnostic> found;
    for (const Diagnostic& diagnostic : Check(c.text).diagnostics) {
      if (diagnostic.code == c.code) {
        found.push_back(diagnostic);
      }
    }
    // back() and the reads of `fix` below need a match, so an empty list has to end the test here.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back().related, c.related);
    if (!c.fixed.empty()) {
      ASSERT_TRUE(found.back().fix);
      EXPECT_EQ(ApplyEdits(c.text, found.back().fix->edits), c.fixed);
    }
  }
  // Two tokens of one value: each fix changes its own.
  std::vector<Diagnostic> both = Check("NAME = A\n113000, 65, 65\n").diagnostics;
  // Leaves the two warnings on the 65s, in file order, so that both[1] is the one in column 13.
  std::erase_if(both, [](const Diagnostic& d) { return d.code != "index-not-constellation"; });
  ASSERT_EQ(both.size(), 2u);
  ASSERT_TRUE(both[0].fix && both[1].fix);
  // Only the second fix is applied, and only the second 65 becomes 64. A fix that looked its token
  // up by value would hit the first one instead.
  EXPECT_EQ(ApplyEdits("NAME = A\n113000, 65, 65\n", both[1].fix->edits),
            "NAME = A\n113000, 65, 64\n");
}

// The slips that break receivers: each warning with its place, and the
// file as its fix leaves it.
TEST(CheckTest, CatchesTheSlipsOfCableLineUps) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> diagnostics;
    // Needed because a slip often brings a second warning with it: 482 in place of 482000 also
    // makes the line repeat 474000, and the fix of the first warning is the one to apply.
    std::string_view fixed_code;  // the diagnostic whose fix is made
    std::string fixed;            // the file after it; empty: it has none
  };
  // Several cases sit on a limit. 1218000 kHz is still in the band and 1218001 is not; 7200 kS/s
  // is accepted. The overlap is worked out from the symbol rate: 6900 x 1.15 = 7935 kHz of width,
  // so channels 7000 kHz apart clash by 935. At 7000 kS/s the width is 8050, and an overlap of 50
  // kHz on an 8000 kHz spacing is let pass. A copied line is removed only if no later line changes
  // by it: after "482000, 6875, 64" the copy of 474000 sets the values that 490000 takes over.
  const Case cases[] = {
      {"a frequency in Hz",
       "NAME = N\n474000000, 6900, 256\n",
       {"f.txt:2:1: warning: frequency 474000000 is beyond the cable band: 474000 kHz written "
        "in Hz?"},
       "frequency-in-hz",
       "NAME = N\n474000, 6900, 256\n"},
      {"a symbol rate in S/s",
       "NAME = N\n474000, 6900000, 256\n",
       {"f.txt:2:9: warning: second frequency on this line: 6900000 replaces 474000",
        "f.txt:2:9: warning: 6900000 is read as a frequency of 6900 MHz: a symbol rate of 6900 "
        "kS/s written in S/s?"},
       "symbol-rate-in-sps",
       "NAME = N\n474000, 6900, 256\n"},
      {"a frequency in MHz",
       "NAME = N\n474000, 6900, 256\n482, 6900, 256\n",
       {"f.txt:3:1: warning: 482 sets the record index on a line without a frequency: 482000 "
        "kHz written in MHz?",
        "f.txt:3:1: warning: frequency 474000 repeats record 0 (line 2)"},
       "frequency-in-mhz",
       "NAME = N\n474000, 6900, 256\n482000, 6900, 256\n"},
      {"one off a constellation size is no frequency in MHz",
       "NAME = N\n474000\n65\n",
       {"f.txt:3:1: warning: 65 sets the record index, not a constellation size (64?)",
        "f.txt:3:1: warning: frequency 474000 repeats record 0 (line 2)"},
       "",
       ""},
      {"unless the line sets the constellation too",
       "NAME = N\n474000\n129, 256\n",
       {"f.txt:3:1: warning: 129 sets the record index, not a constellation size (128? or an "
        "index, as the line sets its constellation)",
        "f.txt:3:1: warning: 129 sets the record index on a line without a frequency: 129000 "
        "kHz written in MHz?",
        "f.txt:3:1: warning: frequency 474000 repeats record 0 (line 2)"},
       "frequency-in-mhz",
       "NAME = N\n474000\n129000, 256\n"},
      {"frequencies outside the cable band",
       "NAME = N\n1218000\n1218001\n9000000\n",
       {"f.txt:3:1: warning: frequency 1218001 kHz is outside the cable band (47000 to "
        "1218000 kHz)",
        "f.txt:4:1: warning: frequency 9000000 kHz is outside the cable band (47000 to "
        "1218000 kHz)"},
       "",
       ""},
      {"symbol rates no cable channel carries",
       "NAME = N\n474000, 7200\n482000, 27500\n",
       {"f.txt:3:9: warning: symbol rate 27500 kS/s: no cable channel carries it (1000 to 7200 "
        "kS/s)"},
       "",
       ""},
      {"a frequency moved 1 MHz into its neighbour",
       "NAME = N\n474000, 6900\n481000\n490000\n",
       {"f.txt:3:1: warning: the channel on 481000 kHz overlaps record 0 on 474000 kHz (line 2) "
        "by 935 kHz: their bands (symbol rate x 1.15) clash"},
       "",
       ""},
      {"7000 kS/s on an 8 MHz raster overlap at the edges only",
       "NAME = N\n314000, 7000\n322000\n330000\n",
       {},
       "",
       ""},
      {"a copied line",
       "NAME = N\n474000, 6900, 256\n482000 ; S2\n482000 ; S2\n490000\n",
       {"f.txt:4:1: warning: frequency 482000 repeats record 1 (line 3)"},
       "repeated-frequency",
       "NAME = N\n474000, 6900, 256\n482000 ; S2\n490000\n"},
      {"a copy whose values the next line takes is not removed",
       "NAME = N\n474000, 6900, 256\n482000, 6875, 64\n474000, 6900, 256\n490000\n",
       {"f.txt:4:1: warning: frequency 474000 repeats record 0 (line 2)"},
       "",
       ""},
      {"the same frequency at another constellation is not removed",
       "NAME = N\n474000, 6900, 64\n474000, 256\n",
       {"f.txt:3:1: warning: frequency 474000 repeats record 0 (line 2)"},
       "",
       ""},
      {"off the raster of the plan the file names",
       "; chantab-plan: eu\nNAME = N\n474000\n490100\n",
       {"f.txt:4:1: warning: frequency 490100 kHz is off the raster of plan eu: the nearest "
        "channel is K23 at 490000 kHz"},
       "",
       ""},
      {"a plan that no table holds",
       "NAME = N ; chantab-plan: xx\n474100\n",
       {"f.txt:1:26: warning: no channel plan is called \"xx\": de, eu, us"},
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Diagnostics(c.text), c.diagnostics);
    // Collects the files of all fixes under the wanted code, so that a second fix under the same
    // code fails the comparison after the loop instead of going unnoticed.
    std::vector<std::string> fixed;
    for (const Diagnostic& diagnostic : Check(c.text).diagnostics) {
      if (diagnostic.fix && diagnostic.code == c.fixed_code) {
        fixed.push_back(ApplyEdits(c.text, diagnostic.fix->edits));
        // The fix gives what the line meant, byte for byte in the table.
        EXPECT_EQ(CompileInMemory(fixed.back()).table, CompileInMemory(c.fixed).table);
      }
    }
    // Expects exactly one fixed file, or none where the case gives no `fixed`.
    EXPECT_EQ(fixed,
              c.fixed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fixed});
  }
}

// Slips that chantab reads quietly as another field, each warned on its
// line with the value meant, and fixes that would make a table worse held
// back: only a fix that changes the slipped record alone is offered.
TEST(CheckTest, NamesTheValueAQuietSlipMeantAndFixesOnlyWhatIsClear) {
  // Lines around the slip at line 4, each with its constellation and rate.
  auto around = [](const std::string& slipped, const std::string& size = "256") {
    return "NAME = N\n474000, 6900, " + size + "\n482000, 6900, " + size + "\n" + slipped +
           "\n498000, 6900, " + size + "\n506000, 6900, " + size + "\n";
  };
  struct Case {
    const char* name;
    std::string text;
    std::string_view code;   // the warning on line 4
    std::string message;     // its text; empty: no warning on line 4
    std::string fixed_line;  // line 4 after its fix; empty: no fix
  };
  // A fix is offered only where one meaning stands out. 265 becomes 256 because the lines around
  // use 256; 46 is taken for 64, but the file uses 256, so 64 is named and nothing is changed.
  // 3620000 has two readings, 362000 with a 0 too many or a rate of 3620 in S/s, so it gets the
  // warning alone. 6111 occurs once, like 6090, but is a rate that networks run and gives no
  // warning.
  const Case cases[] = {
      {"a constellation size with two digits swapped", around("490000, 6900, 265"),
       "constellation-slip",
       "265 becomes record index 265 where the lines around carry a constellation size: 256 "
       "meant?",
       "490000, 6900, 256"},
      {"a digit left out of a size", around("490000, 6900, 25"), "constellation-slip",
       "25 becomes record index 25 where the lines around carry a constellation size: 256 meant?",
       "490000, 6900, 256"},
      {"a size backwards", around("490000, 6900, 652"), "constellation-slip",
       "652 becomes record index 652 where the lines around carry a constellation size: 256 "
       "meant?",
       "490000, 6900, 256"},
      {"a digit put in", around("490000, 6900, 640", "64"), "constellation-slip",
       "640 becomes record index 640 where the lines around carry a constellation size: 64 meant?",
       "490000, 6900, 64"},
      {"a size the file does not use is named, not written", around("490000, 6900, 46"),
       "constellation-slip",
       "46 becomes record index 46 where the lines around carry a constellation size: 64 meant?",
       ""},
      {"a symbol rate missing a digit", around("490000, 690, 256"), "symbol-rate-slip",
       "690 becomes record index 690 where the lines around carry a symbol rate: 6900 kS/s meant?",
       "490000, 6900, 256"},
      {"a record index from 1000 on", around("490000, 256, 1000"), "index-over-999",
       "a record index stops at 999: 1000 is read as a symbol rate of 1000 kS/s", ""},
      {"a symbol rate no other line uses", around("490000, 6090, 256"), "unused-symbol-rate",
       "6090 kS/s is used by no other line and run by no cable network: 6900 kS/s meant?",
       "490000, 6900, 256"},
      {"a symbol rate no other line uses, with nothing near it", around("490000, 2566, 256"),
       "unused-symbol-rate", "2566 kS/s is used by no other line and run by no cable network", ""},
      {"a rate that networks run, on one line", around("490000, 6111, 256"), "", "", ""},
      {"a frequency with a 0 too many, alone on its line", around("3620000"), "symbol-rate-in-sps",
       "3620000 is read as a frequency of 3620 MHz: 362000 kHz with a 0 too many, or a symbol "
       "rate of 3620 kS/s written in S/s?",
       ""},
      {"an index one off a size, on a line with its own size", around("490000, 64, 257"),
       "index-not-constellation",
       "257 sets the record index, not a constellation size (256? or an index, as the line sets "
       "its constellation)",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in a variable because `on_line` points into its diagnostics; looping over a temporary
    // result would leave those pointers dangling.
    const CheckResult result = Check(c.text);
    std::vector<const Diagnostic*> on_line;
    for (const Diagnostic& diagnostic : result.diagnostics) {
      if (diagnostic.line == 4) {
        on_line.push_back(&diagnostic);
      }
    }
    if (c.message.empty()) {
      EXPECT_THAT(on_line, IsEmpty());
      // There is no diagnostic to look at in such a case, and the checks below would read the
      // first one.
      continue;
    }
    ASSERT_EQ(on_line.size(), 1u) << on_line.front()->text;
    EXPECT_EQ(on_line[0]->code, c.code);
    EXPECT_EQ(on_line[0]->text, c.message);
    if (c.fixed_line.empty()) {
      // The title is read only when the expectation fails, which is when a fix exists, so the null
      // pointer of the passing case is not followed.
      EXPECT_FALSE(on_line[0]->fix) << on_line[0]->fix->title;
    } else {
      ASSERT_TRUE(on_line[0]->fix);
      const std::string fixed = ApplyEdits(c.text, on_line[0]->fix->edits);
      // Rebuilds the whole expected file, which also shows that the other lines are untouched. The
      // size of the lines around is taken from the text after the last blank of the fixed line, so
      // "490000, 6900, 64" gives "64"; a `fixed_line` has to end with the size its neighbours use.
      EXPECT_EQ(fixed, around(c.fixed_line, c.fixed_line.substr(c.fixed_line.rfind(' ') + 1)));
      // A fix must not trade one warning for another: the mended file has to come out without
      // diagnostics.
      EXPECT_THAT(Check(fixed).diagnostics, IsEmpty());
    }
  }
}

// The other side of the slip warnings: 46 looks like 64 with its digits swapped and 255 is one off
// 256, yet both are the index that counting on from the record before would give, so they are
// taken as meant. In the last text the count runs 998, 999, 1000 without the index being written,
// so the limit of 999 for a written index does not apply.
TEST(CheckTest, GivesNoSlipWhereTheFilePlainlyMeansAnIndex) {
  const char* const texts[] = {
      // Records numbered one by one: 46 and 182 are the next indexes.
      "NAME = N\n474000, 6900, 64, 45\n482000, 6900, 46\n490000, 6900, 64, 47\n",
      "NAME = N\n474000, 6900, 128, 181\n482000, 6900, 182\n490000, 6900, 128\n",
      // The index the record gets anyway, beside its own size.
      "NAME = N\n474000, 6900, 256, 254\n482000, 6900, 64, 255\n",
      // A radio block numbered by counting on past 999.
      "NAME = N\n474000, 6900, 256, 998\n482000\n490000\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_THAT(Diagnostics(text), IsEmpty());
  }
}

// A fix that would retune other records or leave the broken line is not
// offered; a copy's removal keeps what its comment says.
TEST(CheckTest, OffersNoFixThatMakesTheTableWorse) {
  struct Case {
    const char* name;
    std::string text;
    std::string_view code;
    std::uint64_t line;
    std::string fixed;  // empty: no fix
  };
  const Case cases[] = {
      {"a rate in S/s whose line carries it to the next",
       "NAME = N\n474000, 6875\n482000, 6900000\n490000\n", "symbol-rate-in-sps", 3, ""},
      {"two frequencies on a line, the second on the next: the line is mended",
       "NAME = N\n354000\n362000, 370000\n370000\n378000\n", "value-replaced", 3,
       "NAME = N\n354000\n362000\n370000\n378000\n"},
      {"...and the next line is not removed", "NAME = N\n354000\n362000, 370000\n370000\n378000\n",
       "repeated-frequency", 4, ""},
      {"a copy with a comment of its own", "NAME = N\n474000 ; ARD\n474000 ; the HD feed\n482000\n",
       "repeated-frequency", 3, "NAME = N\n474000 ; ARD\n; the HD feed\n482000\n"},
      {"a copy with the same comment", "NAME = N\n474000 ; ARD\n474000 ; ARD\n482000\n",
       "repeated-frequency", 3, "NAME = N\n474000 ; ARD\n482000\n"},
      {"a constellation slip whose size the next line carries",
       "NAME = N\n474000, 6900, 64\n482000, 6900, 265\n490000, 6900\n498000, 6900, 256\n",
       "constellation-slip", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Diagnostic* found = nullptr;
    // Has to outlive the loop, as `found` points into it.
    const CheckResult result = Check(c.text);
    for (const Diagnostic& diagnostic : result.diagnostics) {
      if (diagnostic.code == c.code && diagnostic.line == c.line) {
        found = &diagnostic;
      }
    }
    // Stops the case here, since `found` is followed below. A missing warning must not pass for a
    // warning without a fix.
    ASSERT_NE(found, nullptr);
    if (c.fixed.empty()) {
      EXPECT_FALSE(found->fix) << found->fix->title;
    } else {
      ASSERT_TRUE(found->fix);
      EXPECT_EQ(ApplyEdits(c.text, found->fix->edits), c.fixed);
    }
  }
}

TEST(CheckTest, TheFilesPlanComesBeforeTheOption) {
  struct Case {
    const char* name;
    std::string text;
    const char* plan;  // the option's
    std::vector<std::string> diagnostics;
  };
  // The frequency 113000 tells the plans apart: it is on the raster of de, while eu names 114000
  // and us names 111000 as the nearest channel, so the message shows which plan was used. The name
  // in the file is matched without regard to case, as DE shows. A plan named after a Ctrl-Z or
  // outside a comment has no effect, and an unknown one is reported before the option's plan is
  // used.
  const Case cases[] = {
      {"the option's plan", "NAME = N\n113000\n", "de", {}},
      {"another plan",
       "NAME = N\n113000\n",
       "eu",
       {"f.txt:2:1: warning: frequency 113000 kHz is off the raster of plan eu: the nearest "
        "channel is 114000 kHz"}},
      {"the file's plan wins", "; chantab-plan: DE\nNAME = N\n113000\n", "eu", {}},
      {"a plan named past the reach of a Ctrl-Z",
       "NAME = N\n113000\n\x1a; chantab-plan: de\n",
       "us",
       {"f.txt:2:1: warning: frequency 113000 kHz is off the raster of plan us: the nearest "
        "channel is 98 at 111000 kHz"}},
      {"an unknown plan falls back to the option's",
       "; chantab-plan: fr\nNAME = N\n113000\n",
       "eu",
       {"f.txt:1:17: warning: no channel plan is called \"fr\": de, eu, us; plan eu is used",
        "f.txt:3:1: warning: frequency 113000 kHz is off the raster of plan eu: the nearest "
        "channel is 114000 kHz"}},
      {"the key outside a comment names nothing", "NAME = chantab-plan: us\n113000\n", "de", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> shown;
    for (const Diagnostic& diagnostic : CheckDescription(c.text, {FindPlan(c.plan)}).diagnostics) {
      // The case with a Ctrl-Z also warns about the text behind it, which has nothing to do with
      // the choice of plan and is left out.
      if (diagnostic.code != "ctrl-z") {
        shown.push_back(FormatDiagnostic("f.txt", diagnostic));
      }
    }
    EXPECT_EQ(shown, c.diagnostics);
  }
}

// Diagnostics come out by line, then column, however far from its place
// each was found: empty NAME lines and number lines before the name are
// known only at the end of the file.
TEST(CheckTest, ReportsInTheOrderOfTheFile) {
  std::string text;
  std::vector<std::string> expected;
  for (int k = 0; k < 200; ++k) {
    std::string numbers = std::to_string(2 * k + 2);
    text += "NAME =\n474000, 482000\n";
    expected.push_back("f.txt:" + std::to_string(2 * k + 1) +
                       ":6: warning: NAME line without a value is ignored");
    if (k == 0) {
      expected.push_back("f.txt:2:1: warning: 200 number lines before the NAME line (line 401)");
    }
    expected.push_back("f.txt:" + numbers +
                       ":9: warning: second frequency on this line: 482000 replaces 474000");
    // The first round has no earlier record to repeat. From the second on, two warnings share line
    // and column 9, so the order between equal places is fixed here too: the replaced frequency
    // first, then the repeat.
    if (k > 0) {
      expected.push_back("f.txt:" + numbers +
                         ":9: warning: frequency 482000 repeats record 0 (line 2)");
    }
  }
  text += "NAME = N\n";
  EXPECT_EQ(Diagnostics(text), expected);
}

}  // namespace
}  // namespace chantab::analysis
