/*
 * Runs one parameterised test over a table of raw command lines, comparing what SplitCommandLine
 * returns with the expected arguments. Each row also supplies the lead-byte test handed to the
 * splitter. Some lines appear twice, once per lead-byte test, because a quote or blank right after
 * a lead byte is text under one and syntax under the other.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace chantab::platform {
namespace {

// With no lead bytes, the quote after 0x81 opens a run that keeps the blank, so 0x81, quote,
// blank, x gives the single argument 0x81, blank, x.
bool SingleByte(unsigned char) {
  return false;
}
// Lead bytes as in the Japanese code page's first range.
bool DoubleByte(unsigned char byte) {
  // Both bounds belong to the range. The parameter must be unsigned: as a signed char, 0x81 would
  // be negative and never match.
  return byte >= 0x81 && byte <= 0x9F;
}

struct SplitCase {
  const char* name;
  // A view, so its text must outlive the test run; the string literals in the table do.
  std::string_view line;
  // Without the program name and with quotes removed; a pair of quotes standing alone contributes
  // no empty argument.
  std::vector<std::string> arguments;
  // Last, so that rows for single-byte text can leave it out.
  LeadByteTest is_lead_byte = SingleByte;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheArgumentsAfterTheProgramName) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(c.arguments, SplitCommandLine(c.line, c.is_lead_byte));
}

// In no_escape_for_a_quote the backslash is plain text: the quote after it closes the run, d
// follows unquoted, and the next quote opens a run that takes the blank and e, giving c\d e.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandLineTest,
    testing::Values(
        SplitCase{"empty_line", "", {}}, SplitCase{"blanks_only", " \t  ", {}},
        SplitCase{"program_only", "chantab.exe", {}},
        SplitCase{"two_arguments", "chantab.exe a.txt x", {"a.txt", "x"}},
        SplitCase{
            "arguments_after_the_second", "chantab.exe a.txt x y z", {"a.txt", "x", "y", "z"}},
        SplitCase{"control_bytes_separate", "chantab.exe\ta.txt\x01\x1fx\r\n", {"a.txt", "x"}},
        SplitCase{"bytes_above_127_are_no_blanks", "chantab.exe \xa0y\xff", {"\xa0y\xff"}},
        SplitCase{"leading_blanks", "   chantab.exe  a.txt   ", {"a.txt"}},
        SplitCase{"quoted_name_with_blanks",
                  "chantab.exe \"my channels.txt\" x",
                  {"my channels.txt", "x"}},
        SplitCase{
            "quoted_program_with_blanks", "\"C:\\Program Files\\chantab.exe\" a.txt", {"a.txt"}},
        SplitCase{"lone_pair_before_a_word", "chantab.exe \"\" channels.txt", {"channels.txt"}},
        SplitCase{"pairs_glued_before_a_word", "chantab.exe \"\"\"\"a.txt", {"a.txt"}},
        SplitCase{"lone_pair_at_the_end", "chantab.exe a.txt \"\"", {"a.txt"}},
        SplitCase{"pair_before_the_program", "\"\" chantab.exe a.txt", {"a.txt"}},
        SplitCase{"quoted_run_inside_a_word", "chantab.exe my\" \"file.txt", {"my file.txt"}},
        SplitCase{"pair_inside_a_word_adds_nothing", "chantab.exe a\"\"b", {"ab"}},
        SplitCase{"no_escape_for_a_quote", "chantab.exe \"a\"\"b\" \"c\\\"d\" e", {"ab", "c\\d e"}},
        SplitCase{"word_goes_on_after_the_run", "chantab.exe \"a b\"c d", {"a bc", "d"}},
        SplitCase{"open_run_ends_with_the_line", "chantab.exe \"a b  ", {"a b  "}},
        SplitCase{"lone_quote_at_the_end_is_dropped", "chantab.exe a \"", {"a"}},
        SplitCase{"pair_then_an_open_run", "chantab.exe \"\"\" a.txt", {" a.txt"}},
        SplitCase{"program_glued_to_a_word", "\"chantab.exe\"a.txt b", {"b"}},
        SplitCase{"open_run_in_the_program_takes_all", "\"chantab.exe a.txt b", {}},
        SplitCase{"trail_byte_quote_single_byte", "chantab.exe \x81\" x", {"\x81 x"}},
        SplitCase{
            "trail_byte_quote_double_byte", "chantab.exe \x81\" x", {"\x81\"", "x"}, DoubleByte},
        SplitCase{"trail_byte_blank_single_byte", "chantab.exe \x81 x", {"\x81", "x"}},
        SplitCase{"trail_byte_blank_double_byte", "chantab.exe \x81 x", {"\x81 x"}, DoubleByte},
        SplitCase{
            "trail_byte_in_a_run", "chantab.exe \"\x81\" x\" y", {"\x81\" x", "y"}, DoubleByte},
        SplitCase{"lead_byte_last_on_the_line", "chantab.exe a\x81", {"a\x81"}, DoubleByte},
        SplitCase{"lead_byte_before_a_pair", "chantab.exe \x81\"\"\"", {"\x81\""}, DoubleByte}),
    [](const testing::TestParamInfo<SplitCase>& param_info) {
      // GoogleTest requires these names to be unique and made of letters, digits and underscores.
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace chantab::platform
