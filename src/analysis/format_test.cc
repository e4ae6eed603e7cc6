/*
 * Pins the formatter down in two ways: tables of small files with exact expected bytes or edits,
 * and a loop over 3000 generated descriptions checked for properties. The tables come first and
 * fix what each kind of line becomes, when two files count as compiling alike, what the guard
 * returns, and how edits are widened to keep a layout. The property loop has no expected text, so
 * it compares the input with the result through helpers that reduce a file to what must survive.
 * Another helper disturbs the spacing of number lines, and the formatter must undo that. The tests
 * share helpers but no state.
 */
#include "analysis/format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/text.h"
#include "description/line_rules.h"
#include "driver/compile_in_memory.h"
#include "testing/description_generator.h"

namespace chantab::analysis {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One row of the layout table. The texts are std::string and not const char*, because a zero byte
// would end a C string: the zero_byte row gives its length of 15 for the same reason.
struct LayoutCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(FormatLayoutTest, GivesEachKindOfLineItsLayout) {
  const std::string comment_254 = ";" + std::string(253, 'c');  // within the reach
  const std::string comment_256 = ";" + std::string(255, 'c');  // past it by one byte
  // In the first row the widest tokens measure 6, 4 and 2, and two separators add 4, so the block
  // is 16 wide and comments start after 18 characters. "121000" is 6 long and gets 16 - 6 + 2 = 12
  // spaces. "$4F1A0" has no comment, so nothing is padded after it. In the leading_zeros row the
  // first token has 19 characters, over the limit of 11, so its line widens nothing and the other
  // line stays at "113000, 64".
  const LayoutCase cases[] = {
      {"columns",
       "NAME=Riverside Cable ; the name\n"
       "113000,6900,64 ; 113 MHz\n"
       "121000   ; next\n"
       "$4F1A0\n"
       "474000,100 ; index\n",
       "NAME = Riverside Cable  ; the name\n"
       "113000, 6900, 64  ; 113 MHz\n"
       "121000            ; next\n"
       "$4F1A0\n"
       "474000,  100      ; index\n"},
      {"separators", "  1 ,2,\t3 ,4 ,\n", "1, 2, 3, 4\n"},
      {"trailing_comma", "474000,\n", "474000\n"},
      {"written_forms", "+007,$ff,-0X1f,0x0000FF\n", "+007, $ff, -0X1f, 0x0000FF\n"},
      {"control_bytes_as_blanks",
       "\x0c"
       "474000\x0b,\x1f"
       "6900\n",
       "474000, 6900\n"},
      {"one_block", "474000,6900\n113000,64\n", "474000, 6900\n113000,   64\n"},
      {"blank_line_ends_a_block", "474000,6900\n \t\n113000,64\n", "474000, 6900\n\n113000, 64\n"},
      {"comment_line_stays_in_its_block", "474000,6900\n  ; note \t\n113000,64\n",
       "474000, 6900\n; note\n113000,   64\n"},
      {"name_line_ends_a_block", "474000,6900\nname=x\n113000,64\n",
       "474000, 6900\nNAME = x\n113000, 64\n"},
      {"name_blanks", "  nAmE\t=\tA \t B\x0b\t; c \n", "NAME = A \t B  ; c\n"},
      {"name_without_value", "Name=\nNAME = ;\nNAME = a=b, c\n",
       "NAME =\nNAME =  ;\nNAME = a=b, c\n"},
      {"comment_within_reach", "474000 " + comment_254 + " \n", "474000  " + comment_254 + "\n"},
      {"line_ends_per_line", "474000,6900\r\n113000\n482000 \r\n",
       "474000, 6900\r\n113000\n482000\r\n"},
      {"no_line_end_at_the_end", "474000,6900", "474000, 6900"},
      {"empty_file", "", ""},
      // A token longer than any number keeps its line out of the columns.
      {"leading_zeros", "0000000000000474000,6900 ; z\n113000,64 ; a\n",
       "0000000000000474000, 6900  ; z\n113000, 64  ; a\n"},
      // Kept as they are.
      {"conversion_error", "474000 , 12a \n113000 ,6900\n", "474000 , 12a \n113000, 6900\n"},
      {"too_many_numbers", "1,2,3,4,5 \n", "1,2,3,4,5 \n"},
      {"other_key", "KEY = 1 \n = x\n", "KEY = 1 \n = x\n"},
      {"lone_cr", "474000,\r6900 \n", "474000,\r6900 \n"},
      {"zero_byte", std::string("474000,\0 6900 \n", 15), std::string("474000,\0 6900 \n", 15)},
      {"comment_past_its_reach",
       "474000 " + comment_256 + "\n" + ";" + std::string(254, 'c') + "113000 \n",
       "474000 " + comment_256 + "\n" + ";" + std::string(254, 'c') + "113000 \n"},
      {"name_value_that_chantab_cuts", "NAME =" + std::string(256, ' ') + "Late \n",
       "NAME =" + std::string(256, ' ') + "Late \n"},
      // chantab reads 255 bytes of a value: " " and the value must fit.
      {"name_value_within_the_cut", "NAME=" + std::string(254, 'n') + "\n",
       "NAME = " + std::string(254, 'n') + "\n"},
      {"name_value_past_the_cut_once_laid_out", "NAME=" + std::string(255, 'n') + "\n",
       "NAME=" + std::string(255, 'n') + "\n"},
      {"byte_order_mark", "\xEF\xBB\xBFNAME=x \n474000,6900\n",
       "\xEF\xBB\xBFNAME=x \n474000, 6900\n"},
      {"ctrl_z_tail", "474000,6900\x1a 113000,64 \n\n", "474000, 6900\x1a 113000,64 \n\n"},
      {"ctrl_z_at_a_line_start", "474000,6900\n\x1a x \r\n", "474000, 6900\n\x1a x \r\n"},
  };
  for (const LayoutCase& c : cases) {
    // Names the failing row. The check below is an EXPECT, so the rows after a failure still run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Printable(FormatLayout(c.in)), Printable(c.out));
  }
}

TEST(FormatLayoutTest, SameCompilationComparesWhatChantabMakes) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    bool same;
  };
  // Rows marked true differ in text but not in result. In index_counts_on the second number gets
  // index 1 with or without the written 1. In after_the_stop the differing line comes after the
  // bad token "x", where reading has ended. Rows marked false change the order, the name, or
  // whether the run stops.
  const Case cases[] = {
      {"layout", "NAME=x\n474000,6900\n", "NAME = x ; c\n  474000 , 6900,\n", true},
      {"order", "NAME=x\n474000\n482000\n", "NAME=x\n482000\n474000\n", false},
      {"name", "NAME=x\n474000\n", "NAME=y\n474000\n", false},
      {"index_counts_on", "NAME=x\n474000\n482000\n", "NAME=x\n474000\n482000,1\n", true},
      {"listing_differs_only_in_a_stop", "NAME=x\n474000\n1,x\n", "NAME=x\n474000\n1,y\n", true},
      {"after_the_stop", "NAME=x\n1,x\n474000\n", "NAME=x\n1,x\n482000\n", true},
      {"stop_or_not", "NAME=x\n474000\n", "NAME=x\n474000\n1,x\n", false},
      {"no_name_either", "474000\n", "482000\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameCompilation(c.before, c.after), c.same);
  }
}

// A layout that breaks the file on purpose. The search starts at the last byte but one, to pass
// over the LF that ends the last line. For the 21 bytes of the file below it starts at 19, finds
// the LF at 13 and keeps 14 bytes, which drops "482000".
std::string DropLastLine(std::string_view bytes) {
  std::string text(bytes);
  std::size_t end = text.find_last_of('\n', text.size() - 2);
  return text.substr(0, end == std::string::npos ? 0 : end + 1);
}

// A layout that returns its input. Like DropLastLine it is a plain function, so it converts to the
// function pointer type Layout.
std::string Unchanged(std::string_view bytes) {
  return std::string(bytes);
}

TEST(FormatLayoutTest, TheGuardLeavesAFileAsItIsWhenTheLayoutChangesWhatChantabMakes) {
  const std::string file = "NAME=x\n474000\n482000\n";
  // Without its last line the file compiles to another table, so the guard must hand back the
  // original bytes and not the shortened ones.
  FormatResult broken = FormatDescription(file, DropLastLine);
  EXPECT_EQ(broken.verdict, FormatResult::Verdict::kRefused);
  EXPECT_EQ(broken.bytes, file);

  // Equal bytes are settled before anything is compiled, so this verdict does not depend on
  // SameCompilation.
  FormatResult kept = FormatDescription(file, Unchanged);
  EXPECT_EQ(kept.verdict, FormatResult::Verdict::kUnchanged);
  FormatResult laid = FormatDescription(file);
  EXPECT_EQ(laid.verdict, FormatResult::Verdict::kChanged);
  EXPECT_EQ(laid.bytes, "NAME = x\n474000\n482000\n");
}

// The bytes that are no ASCII, in order: format never touches them.
std::string NonAscii(std::string_view bytes) {
  std::string kept;
  for (char c : bytes) {
    // Plain char may be signed, and a byte such as 0xEF would then be negative and fail the
    // comparison. The cast makes the test hold on either kind of platform.
    if (static_cast<unsigned char>(c) >= 0x80) {
      kept += c;
    }
  }
  return kept;
}

// Each LF before the first Ctrl-Z with whether a CR comes before it, then
// everything from the Ctrl-Z on.
std::string LineEndsAndTail(std::string_view bytes) {
  // Without a Ctrl-Z, find gives npos. The minimum turns that into the size, so the loop covers
  // the whole text and the tail is empty.
  std::size_t ctrl_z = std::min(bytes.find('\x1a'), bytes.size());
  std::string ends;
  for (std::size_t i = 0; i < ctrl_z; ++i) {
    if (bytes[i] == '\n') {
      // "a\r\nb\n" gives "RL". An LF at index 0 has no byte before it, which the test of i guards.
      ends += i > 0 && bytes[i - 1] == '\r' ? "R" : "L";
    }
  }
  return ends + std::string(bytes.substr(ctrl_z));
}

// `bytes` with more blanks around the commas of every number line that
// format lays out: format must take it back to the same layout.
std::string Respaced(std::string_view bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string out;
  std::size_t ctrl_z = std::min(bytes.find('\x1a'), bytes.size());
  std::string_view read = bytes.substr(0, ctrl_z);
  bool first = true;
  while (!read.empty()) {
    std::size_t end = std::min(read.find('\n'), read.size());
    std::string_view line = read.substr(0, end);
    // Cut at the comment, so commas inside a comment get no extra blanks. With no ";" the count is
    // npos and the whole line is taken.
    std::string_view text = line.substr(0, line.find(';'));
    // A CR before an LF ends the line with it; any other is text.
    std::string_view content =
        line.ends_with('\r') && end < read.size() ? line.substr(0, line.size() - 1) : line;
    // Must not accept a line that format keeps byte for byte, since added blanks would then
    // survive and the two layouts would differ. Being stricter does no harm: a number line with
    // "=" in its comment is merely copied as it is.
    bool number_line =
        !(first && bytes.starts_with("\xEF\xBB\xBF")) &&
        std::none_of(content.begin(), content.end(),
                     [](char c) { return c == '\r' || c == '\0' || c == '='; }) &&
        !description::CleanLine(content).joined() &&
        description::ApplyRecordRule(content).result == description::NumberLine::Result::kNumbers;
    first = false;
    if (number_line) {
      out.append(random() % 3, ' ');
      // Puts up to two tabs before each comma and one to three spaces after it. "474000,6900" may
      // become " 474000\t,  6900".
      for (std::size_t comma = text.find(','); comma != std::string_view::npos;
           comma = text.find(',')) {
        out += text.substr(0, comma);
        out.append(random() % 3, '\t');
        out += ", ";
        out.append(random() % 3, ' ');
        text.remove_prefix(comma + 1);
      }
      // `text` is a view into `line`, so the pointer difference is the offset of what is still
      // uncopied. Copying from `line` brings back the comment and the CR that `text` may lack.
      out += line.substr(static_cast<std::size_t>(text.data() - line.data()));
    } else {
      out += line;
    }
    // An `end` below the size means that an LF was found. A last line without one must not gain
    // one, or the line ends would differ.
    if (end < read.size()) {
      out += '\n';
    }
    // On a last line without an LF, end + 1 is past the view, which remove_prefix does not allow.
    // The minimum empties the view and ends the loop.
    read.remove_prefix(std::min(end + 1, read.size()));
  }
  return out + std::string(bytes.substr(ctrl_z));
}

// A fix keeps a file in format's layout: the lines whose columns move are
// rewritten, the fix's own edits kept where they give the layout already.
TEST(FormatLayoutTest, EditsInLayoutKeepAFixedFileInTheLayout) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<TextAt> edits;
    std::vector<TextAt> wanted;
  };
  const Case cases[] = {
      {"a number that narrows its column: the block moves left",
       "NAME = N\n474000000, 6900\n   482000, 6900\n",
       {{2, 1, 9, "474000"}},
       {{2, 1, 9, "474000"}, {3, 1, 15, "482000, 6900"}}},
      {"a number that widens its column: the others move right",
       "NAME = N\n474000, 6900\n482000, 6900  ; b\n",
       {{3, 1, 6, "1482000"}},
       {{2, 1, 12, " 474000, 6900"}, {3, 1, 6, "1482000"}}},
      {"a token inside its column: the line itself is laid out again",
       "NAME = N\n474000, 6900\n 99000, 6900\n",
       {{3, 2, 5, "990000"}},
       {{3, 1, 12, "990000, 6900"}}},
      {"the widest line removed, CR LF kept",
       "NAME = N\r\n1474000, 6900\r\n 482000, 6900\r\n",
       {{2, 1, 15, ""}},
       {{2, 1, 15, ""}, {3, 1, 13, "482000, 6900"}}},
      {"the same width: only the fix",
       "NAME = N\n474000, 6900, 65\n",
       {{2, 15, 2, "64"}},
       {{2, 15, 2, "64"}}},
      {"a file without the layout: the fix as it is",
       "NAME = N\n474000000,6900\n482000, 6900\n",
       {{2, 1, 9, "474000"}},
       {{2, 1, 9, "474000"}}},
      {"an edit across lines: as it is",
       "NAME = N\n474000, 6900\n482000, 6900\n",
       {{2, 1, 20, "474000"}},
       {{2, 1, 20, "474000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TextAt> edits = EditsInLayout(c.bytes, c.edits);
    EXPECT_EQ(edits, c.wanted);
    const std::string fixed = ApplyEdits(c.bytes, edits);
    EXPECT_TRUE(SameCompilation(fixed, ApplyEdits(c.bytes, c.edits)));
    // Edits returned as they came promise no layout, as in the last two rows, so the result is
    // checked just where the file had the layout and the edits were rewritten.
    if (FormatLayout(c.bytes) == c.bytes && edits != c.edits) {
      EXPECT_EQ(FormatLayout(fixed), fixed);
    }
  }
}

TEST(FormatPropertyTest, KeepsWhatChantabMakesOfRandomDescriptionsAndIsIdempotent) {
  testing::DescriptionGenerator generator(20261224, true);
  int changed = 0;
  int compiled = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string description = generator.Next();
    SCOPED_TRACE("description " + std::to_string(n));
    std::string laid = FormatLayout(description);
    // Built in a lambda because a streamed message is evaluated on failure alone, which spares
    // passing rounds the work.
    auto shown = [&] { return Printable(description) + "\nbecame " + Printable(laid); };
    ASSERT_TRUE(SameCompilation(description, laid)) << shown();
    ASSERT_EQ(FormatLayout(laid), laid) << shown();
    ASSERT_EQ(NonAscii(laid), NonAscii(description)) << shown();
    ASSERT_EQ(LineEndsAndTail(laid), LineEndsAndTail(description)) << shown();
    // NonAscii compares the order of such bytes but not their place, so it would miss a byte-order
    // mark pushed behind other text.
    ASSERT_EQ(laid.starts_with("\xEF\xBB\xBF"), description.starts_with("\xEF\xBB\xBF"));
    // check still finds an error on the line it did, where chantab stops on
    // a number line at the same column: such a line is kept.
    std::optional<Diagnostic> stop = CheckDescription(description).stop;
    std::optional<Diagnostic> laid_stop = CheckDescription(laid).stop;
    // Has to be an ASSERT: the block below dereferences laid_stop after testing `stop` alone.
    ASSERT_EQ(stop.has_value(), laid_stop.has_value()) << shown();
    if (stop) {
      EXPECT_EQ(laid_stop->line, stop->line) << shown();
      if (stop->code == "not-an-integer" || stop->code == "too-many-numbers") {
        EXPECT_EQ(laid_stop->column, stop->column) << shown();
      }
    }
    // The round number is the seed, so a failing round gets the same blanks when it is run again.
    std::string respaced = Respaced(description, static_cast<unsigned>(n));
    ASSERT_EQ(FormatLayout(respaced), laid) << Printable(respaced) << "\n" << shown();
    changed += laid != description ? 1 : 0;
    compiled += CompileInMemory(description).status == 0 ? 1 : 0;
  }
  // The generator must reach both: files that change, files that compile.
  EXPECT_GT(changed, 2000);
  EXPECT_GT(compiled, 500);
}

}  // namespace
}  // namespace chantab::analysis
