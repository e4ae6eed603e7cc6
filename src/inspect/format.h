// `format`: one layout for every description file, which never changes what
// chantab makes of it.
#ifndef CHANTAB_INSPECT_FORMAT_H_
#define CHANTAB_INSPECT_FORMAT_H_

#include <array>
#include <string>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// The layout of `bytes`, line for line: no line is added, removed or moved,
// and every line keeps its line end (LF, CR LF or none). Number lines give
// their numbers as written, right-aligned in columns and separated by ", "
// (a comma at the end dropped), within each block of number lines that no
// blank line, NAME line or kept line interrupts (comment lines do not);
// their comments start in one column of the block, two spaces after the
// widest numbers. A NAME line becomes "NAME = value", its value trimmed as
// chantab trims it and otherwise kept. A comment line starts at its ";".
// Blank lines become empty, and no formatted line ends in spaces or tabs.
// Kept byte for byte: a line that chantab stops on (a token that is no
// integer, more than four numbers), a key line of another key, a line that
// holds a zero byte or a CR without an LF, a line whose comment reaches past
// 255 bytes (the text after it counts again), a NAME line whose value
// chantab cuts, the first line of a file that starts with a byte-order mark,
// and everything from the first Ctrl-Z on. No guard: see FormatDescription.
std::string FormatLayout(std::string_view bytes);

// True when chantab makes the same of both files: the same exit status,
// Tavro.dat bytes (or none), listing, messages and failure report.
bool SameCompilation(std::string_view before, std::string_view after);

struct FormatResult {
  enum class Verdict {
    kUnchanged,  // the file has the layout already
    kChanged,    // `bytes` holds the new layout
    kRefused,    // the layout would compile differently: `bytes` is the file as it was
  };
  Verdict verdict;
  std::string bytes;
};
using Layout = std::string (*)(std::string_view bytes);

// `layout` applied to `bytes` under a guard: the result is taken only when
// SameCompilation holds, and the file stays as it is otherwise.
FormatResult FormatDescription(std::string_view bytes, Layout layout = FormatLayout);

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
    "Exit status: 0 success, 1 a file would change (--check), cannot be read or\n"
    "written, or was left as it is, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 2> kFormatOptions{
    {{"check", 0, false}, {"in-place", 'i', false}}};
int RunFormat(Invocation& call);
// RunFormat with another layout, to test the guard.
int RunFormatWith(Invocation& call, Layout layout);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_FORMAT_H_
