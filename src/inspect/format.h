// The `format` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_FORMAT_H_
#define CHANTAB_INSPECT_FORMAT_H_

#include <array>
#include <string_view>

#include "analysis/format.h"
#include "inspect/command.h"

namespace chantab::inspect {

// The `format` command.
inline constexpr std::string_view kFormatHelp =
    "Usage: chantab-inspect format [--check | --in-place] FILE...\n"
    "Gives each description file (\"-\" for standard input, at most once) one\n"
    "layout and prints it on standard output: numbers right-aligned in columns\n"
    "and separated by \", \", the comments of a block of number lines in one\n"
    "column, \"NAME = value\", comment lines from their \";\", no blanks at line\n"
    "ends. Every line keeps its place, its line end and its numbers as written\n"
    "(decimal or hexadecimal, sign, leading zeros); comment text, the name and\n"
    "blank lines stay. Lines chantab stops on, lines with a zero byte or a CR\n"
    "without an LF, comments longer than 255 bytes, other keys, a first line\n"
    "after a byte-order mark and everything from a Ctrl-Z on stay byte for byte.\n"
    "\n"
    "Each file is compiled in memory before and after: when chantab would make\n"
    "other Tavro.dat bytes or another listing of the new layout, the file is\n"
    "left as it is and format says so.\n"
    "\n"
    "      --check     print nothing but the name of each file that would change\n"
    "  -i, --in-place  write the new layout into each file that changes\n"
    "\n"
    "Exit status: 0 success, 1 a file cannot be read or written or was left as\n"
    "it is, 2 a usage fault. With --check, as diff(1): 0 every file has the\n"
    "layout, 1 a file would change, 2 trouble: a file cannot be read or was left\n"
    "as it is, or a usage fault.\n";
inline constexpr std::array<OptionSpec, 2> kFormatOptions{
    {{"check", 0, false}, {"in-place", 'i', false}}};
int RunFormat(Invocation& call);
// RunFormat with another layout, to test the guard.
int RunFormatWith(Invocation& call, analysis::Layout layout);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_FORMAT_H_
