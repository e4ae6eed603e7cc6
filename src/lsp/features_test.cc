/*
 * Checks each feature of the language server by running it on small documents held as strings and
 * comparing the outcome with expected text. Most tests are tables: a row holds a document, what to
 * ask of it and the results, which the loop below turns into strings in the form of Shown and
 * compares whole, so a missing, extra or reordered result fails too. Each test makes its own
 * Analysis from a string, with no editor text, file or protocol involved. Expected places count
 * bytes from 1, so a change to a document's bytes moves them.
 */
#include "lsp/features.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chantab::lsp {
namespace {

using Severity = analysis::Diagnostic::Severity;

constexpr std::string_view kDocument =
    "NAME = Net\n"
    "474000, 6900, 256\n"
    "482000\n"
    "65\n"
    "NAME = Other\n";

std::string Shown(const Span& span) {
  return std::to_string(span.line) + ":" + std::to_string(span.column) + "+" +
         std::to_string(span.length);
}

// "LINE:COLUMN+LENGTH severity code: message"
std::vector<std::string> ShownProblems(std::string_view document) {
  std::vector<std::string> shown;
  // The Analysis is a temporary that may be gone before the loop body runs. That is fine because
  // Problems returns its vector by value and each Problem owns its strings.
  for (const Problem& problem : Problems(Analysis(std::string(document)))) {
    shown.push_back(Shown(problem.span) +
                    (problem.severity == Severity::kError ? " error " : " warning ") +
                    problem.code + ": " + problem.message);
  }
  return shown;
}

TEST(FeaturesTest, ProblemsCoverTheTokenTheyAreAbout) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> problems;
  };
  // The spans are worked out by hand from stored bytes. "NAME = " takes 7 bytes, so a value starts
  // at column 8, and 65 bytes is one more than fits. In "474000, 1\r2a" the token covers columns 9
  // to 12 with its CR, giving 2:9+4, while the message quotes it without the CR. An empty number
  // has no byte of its own, so the comma stands in for it.
  const Case cases[] = {
      {"warnings with their fixes' codes",
       std::string(kDocument),
       {"4:1+2 warning index-not-constellation: 65 sets the record index, not a constellation "
        "size (64?)",
        "4:1+2 warning repeated-frequency: frequency 482000 repeats record 1 (line 3)",
        "5:1+4 warning second-name: second NAME line is ignored: the table name comes from line "
        "1"}},
      {"a token that is no integer, before a comment",
       "NAME = A\n474000, 12a ; c\n",
       {"2:9+3 error not-an-integer: \"12a\" is not an integer (conversion error)"}},
      {"CR LF line ends stay out of the range",
       "NAME = A\r\n474000, 12a\r\n",
       {"2:9+3 error not-an-integer: \"12a\" is not an integer (conversion error)"}},
      {"a name too long: the whole value",
       "NAME = " + std::string(65, 'x') + " ; c\n",
       {"1:8+65 error name-too-long: table name is 65 bytes long, at most 64 fit"}},
      {"a CR inside the token, as stored",
       "NAME = A\n474000, 1\r2a\n",
       {"2:9+4 error not-an-integer: \"12a\" is not an integer (conversion error)",
        "2:10+1 warning lone-cr: a CR without an LF ends no line: chantab drops it and joins "
        "the text around it (1 such CR on this line)"}},
      {"an empty number marks the comma",
       "NAME = A\n,5\n",
       {"2:1+1 error not-an-integer: empty number (conversion error)"}},
      {"no name",
       "474000\n",
       {"1:1+6 error missing-name: missing table name: no \"NAME = ...\" line with a value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownProblems(c.document), c.problems);
  }
}

TEST(FeaturesTest, HintsGiveTheRecordTheNameAndWhatIsNeverCompiled) {
  struct Case {
    const char* name;
    std::string document;
    std::uint64_t first;
    std::uint64_t last;
    std::vector<std::string> hints;  // "LINE: LABEL"
  };
  // A field without a "*" is carried from the line before or is the default, 6875 kS/s and 64-QAM
  // where no line has set one. The name with a zero byte needs its explicit length of 12, since a
  // plain literal would end at that byte. "\x1a" is split from "482000" because a hex escape takes
  // in every hex digit that follows it.
  const Case cases[] = {
      {"each number line, the fields it sets marked",
       std::string(kDocument),
       1,
       99,
       {"1: name \"Net\", 3 of 64 bytes", "2: #0000 474000 kHz* 6900 kS/s* 256-QAM*",
        "3: #0001 482000 kHz* 6900 kS/s 256-QAM", "4: #0065* 482000 kHz 6900 kS/s 256-QAM"}},
      {"only the lines asked for",
       std::string(kDocument),
       3,
       3,
       {"3: #0001 482000 kHz* 6900 kS/s 256-QAM"}},
      {"the name's length in bytes",
       "NAME = Z\xC3\xBCrich\n",
       1,
       1,
       {"1: name \"Z\xC3\xBCrich\", 7 of 64 bytes"}},
      {"the stored name ends at a zero byte",
       std::string("NAME = AB\0C\n", 12),
       1,
       1,
       {"1: name \"AB\", 2 of 64 bytes"}},
      {"lines after a stop",
       "NAME = A\n12a\n474000\n",
       1,
       3,
       {"1: name \"A\", 1 of 64 bytes", "3: not compiled: chantab stops at line 2"}},
      {"no name from after a Ctrl-Z", "junk\n\x1aNAME=x\n", 1, 9, {}},
      {"no name or record from after a Ctrl-Z that starts the file",
       "\x1aNAME=x\n474000\n",
       1,
       9,
       {}},
      {"no record from after a Ctrl-Z inside a line",
       "NAME = A\n474000\x1a"
       "482000\n490000\n",
       1,
       9,
       {"1: name \"A\", 1 of 64 bytes", "2: #0000 474000 kHz* 6875 kS/s 64-QAM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> shown;
    // A `last` beyond the document, such as 99, is accepted and gives the hints up to its end.
    for (const Hint& hint : Hints(Analysis(c.document), c.first, c.last)) {
      shown.push_back(std::to_string(hint.line) + ": " + hint.Label());
    }
    EXPECT_EQ(shown, c.hints);
  }
}

TEST(FeaturesTest, HoverSaysWhatANumberSetsAndWhy) {
  struct Case {
    const char* name;
    std::string document;
    std::uint64_t line;
    std::size_t column;
    std::string span;  // empty: no hover
    std::string text;
  };
  const Case cases[] = {
      {"a symbol rate, inside its token", std::string(kDocument), 2, 11, "2:9+4",
       "6900: symbol rate.\nWhy: 1000 to 49999 is a symbol rate in kS/s.\nThis line writes "
       "#0000 474000 kHz* 6900 kS/s* 256-QAM* (a * marks what it sets)."},
      {"hexadecimal in both bases", "NAME = A\n$4F1A0 ; c\n", 2, 1, "2:1+6",
       "324000 (0x4F1A0): frequency.\nWhy: 50000 or more is a frequency in kHz.\nThis line "
       "writes #0000 324000 kHz* 6875 kS/s 64-QAM (a * marks what it sets)."},
      {"one off a constellation size", std::string(kDocument), 4, 2, "4:1+2",
       "65: record index.\nWhy: below 1000 is a record index; the records after it count on "
       "from it.\nThis line writes #0065* 482000 kHz 6900 kS/s 256-QAM (a * marks what it "
       "sets)."},
      {"a line never reached", "NAME = A\n12a\n474000\n", 3, 1, "3:1+6",
       "474000: frequency.\nWhy: 50000 or more is a frequency in kHz.\nNot compiled: chantab "
       "stops at line 2."},
      {"the name line", std::string(kDocument), 1, 3, "1:1+10",
       "Table name \"Net\", 3 of 64 bytes as the table stores it.\nrecords: 3\n"
       "constellations: 256-QAM x3\nsymbol rates: 6900 kS/s x3\n"
       "bands: 474000-482000 kHz (3 records)\n"
       "raster: 8000 kHz steps at offset 2000 kHz (2 of 2 frequencies)\n"
       "indexes: 0-1, 65; gaps 2-64"},
      {"the name line of a file chantab stops on: no summary", "NAME = A\n12a\n474000\n", 1, 1,
       "1:1+8", "Table name \"A\", 1 of 64 bytes as the table stores it."},
      {"between numbers", std::string(kDocument), 2, 7, "", ""},
      {"a comment line", "NAME = A\n; 474000\n", 2, 3, "", ""},
      {"after a Ctrl-Z inside the line before",
       "NAME = A\n474000\x1a"
       "482000\nx\n",
       3, 3, "", ""},
      {"after a Ctrl-Z", "NAME = A\n\x1a\n482000\n", 3, 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<HoverText> hover = HoverAt(Analysis(c.document), c.line, c.column);
    // No hover is compared as two empty strings. A shown span is never empty, so a row with an
    // empty span does demand that there is no hover.
    EXPECT_EQ(hover ? Shown(hover->span) : "", c.span);
    EXPECT_EQ(hover ? hover->text : "", c.text);
  }
}

TEST(FeaturesTest, QuickFixesForWarningsWithOneObviousFix) {
  struct Case {
    const char* name;
    std::string document;
    // Each fix of all the document's problems: "title @ span -> replacement".
    std::vector<std::string> fixes;
  };
  const Case cases[] = {
      {"a constellation size one off, and a second name with its LF",
       std::string(kDocument),
       {"Change 65, number 1 of line 4, to 64 (constellation size) @ 4:1+2 -> 64",
        "Remove line 5, a second NAME line @ 5:1+13 -> "}},
      {"two equal values on one line: the titles tell them apart",
       "NAME = A\n113000, 65, 65\n",
       {"Change 65, number 2 of line 2, to 64 (constellation size) @ 2:9+2 -> 64",
        "Change 65, number 3 of line 2, to 64 (constellation size) @ 2:13+2 -> 64"}},
      {"two second names",
       "NAME = A\nNAME = B\nNAME = C\n",
       {"Remove line 2, a second NAME line @ 2:1+9 -> ",
        "Remove line 3, a second NAME line @ 3:1+9 -> "}},
      {"the last line has no line end to remove",
       "NAME = A\nNAME = B",
       {"Remove line 2, a second NAME line @ 2:1+8 -> "}},
      {"a file in format's layout keeps it: the column narrows",
       "NAME = A\n474000000, 6900\n   482000, 6900\n",
       {"Change 474000000, number 1 of line 2, to 474000 (kHz) @ 2:1+9 -> 474000 @ 3:1+15 -> "
        "482000, 6900"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis analysis{std::string(c.document)};
    std::vector<std::string> shown;
    // The problems must come from the same analysis, since each refers to its diagnostic there by
    // index.
    for (const Fix& fix : Fixes(analysis, Problems(analysis))) {
      std::string edits;
      for (const Edit& edit : fix.edits) {
        edits += " @ " + Shown(edit.span) + " -> " + edit.replacement;
      }
      shown.push_back(fix.title + edits);
      EXPECT_TRUE(fix.problem.code == "index-not-constellation" ||
                  fix.problem.code == "second-name" || fix.problem.code == "frequency-in-hz")
          << fix.problem.code;
    }
    EXPECT_EQ(shown, c.fixes);
  }
  // Only the problems asked about.
  Analysis analysis{std::string(kDocument)};
  std::vector<Problem> problems = Problems(analysis);
  // The document has three problems, two of them with a fix; after this only the second name is
  // left, so a fix for 65 would show that Fixes looked beyond its argument.
  std::erase_if(problems, [](const Problem& p) { return p.code != "second-name"; });
  // ASSERT ends the test here if the list is empty, before the next line indexes it.
  ASSERT_EQ(Fixes(analysis, problems).size(), 1u);
  EXPECT_EQ(Fixes(analysis, problems)[0].problem.code, "second-name");
}

// A layout that adds a record, so that the new text compiles differently from the old and format's
// guard has to refuse it.
std::string BrokenLayout(std::string_view bytes) {
  return std::string(bytes) + "474000\n";
}

TEST(FeaturesTest, FormatEditsChangeOnlyWhatTheLayoutChanges) {
  struct Case {
    const char* name;
    std::string document;
    std::uint64_t first;
    std::uint64_t last;
    std::vector<std::string> edits;  // "span -> 'replacement'"
  };
  const std::string messy = "NAME=Net\n474000,6900\n482000 ; x\n";
  const Case cases[] = {
      {"the whole document", messy, 1, 3, {"1:5+1 -> ' = '", "2:8+0 -> ' '", "3:8+0 -> '       '"}},
      {"one line of it", messy, 2, 2, {"2:8+0 -> ' '"}},
      {"lines past the end", messy, 3, 9, {"3:8+0 -> '       '"}},
      {"blanks at a line's end, before its CR", "474000 \t\r\n", 1, 1, {"1:7+2 -> ''"}},
      // No edit starts or ends inside a character, in any form of the file.
      {"text that is no ASCII",
       "name=K\xC3\xB6ln ;c\n",
       1,
       1,
       {"1:1+5 -> 'NAME = '", "1:12+0 -> ' '"}},
      {"the layout already", "NAME = Net\n474000, 6900\n", 1, 2, {}},
      {"a kept line", "474000,\r6900\n", 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis analysis{std::string(c.document)};
    // Starts as true so that the check below proves FormatEdits clears it; the refused case
    // further down starts from false for the same reason.
    bool refused = true;
    std::vector<std::string> shown;
    for (const Edit& edit : FormatEdits(analysis, c.first, c.last, &refused)) {
      shown.push_back(Shown(edit.span) + " -> '" + edit.replacement + "'");
    }
    EXPECT_EQ(shown, c.edits);
    EXPECT_FALSE(refused);
  }
  bool refused = false;
  EXPECT_TRUE(FormatEdits(Analysis{messy}, 1, 3, &refused, BrokenLayout).empty());
  EXPECT_TRUE(refused);
}

TEST(FeaturesTest, SymbolsAreTheNameAndTheRecords) {
  std::vector<std::string> shown;
  for (const Symbol& symbol : Symbols(Analysis(std::string(kDocument)))) {
    shown.push_back(symbol.name + " (" + symbol.detail + ") " + Shown(symbol.line) + " " +
                    Shown(symbol.selection));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Net (table name) 1:1+10 1:8+3",
                       "#0000 (474000 kHz, 6900 kS/s, 256-QAM) 2:1+17 2:1+6",
                       "#0001 (482000 kHz, 6900 kS/s, 256-QAM) 3:1+6 3:1+6",
                       "#0065 (482000 kHz, 6900 kS/s, 256-QAM) 4:1+2 4:1+2",
                   }));
}

// With a channel plan, hints and hover name each frequency's channel.
TEST(FeaturesTest, ThePlanNamesTheChannels) {
  // The frequencies cover the plan's outcomes: 474000 and 306000 have named channels, 490100 lies
  // 100 kHz off K23, and 114000 is on the raster but has no channel name. In the last two cases
  // the hint shows the frequency alone.
  const std::string document = "NAME = N\n474000, 6900\n306000\n490100\n114000\n";
  // The document names no plan itself, so the one given here applies.
  analysis::CheckOptions europe{analysis::FindPlan("eu")};
  Analysis analysis(document, europe);
  std::vector<std::string> hints;
  for (const Hint& hint : Hints(analysis, 2, 5)) {
    hints.push_back(hint.Label());
  }
  EXPECT_EQ(hints,
            (std::vector<std::string>{
                "#0000 474000 kHz* K21 6900 kS/s* 64-QAM", "#0001 306000 kHz* S21 6900 kS/s 64-QAM",
                "#0002 490100 kHz* 6900 kS/s 64-QAM", "#0003 114000 kHz* 6900 kS/s 64-QAM"}));
  struct Case {
    std::uint64_t line;
    std::string said;  // the hover's line about the plan
  };
  const Case cases[] = {
      {2, "Channel K21 of plan eu."},
      {4, "Off the raster of plan eu: the nearest channel is K23 at 490000 kHz."},
      {5, "On the raster of plan eu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<HoverText> hover = HoverAt(analysis, c.line, 1);
    // Stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(hover);
    // The line ends on both sides make this match a whole line of the hover, not a part of a
    // longer one.
    EXPECT_THAT(hover->text, ::testing::HasSubstr("\n" + c.said + "\n"));
  }
  // Without a plan, nothing of one.
  Analysis plain{std::string(document)};
  EXPECT_EQ(Hints(plain, 2, 2)[0].Label(), "#0000 474000 kHz* 6900 kS/s* 64-QAM");
  EXPECT_THAT(HoverAt(plain, 2, 1)->text, ::testing::Not(::testing::HasSubstr("plan")));
}

}  // namespace
}  // namespace chantab::lsp
