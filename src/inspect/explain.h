// The `explain` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_EXPLAIN_H_
#define CHANTAB_INSPECT_EXPLAIN_H_

#include <array>
#include <string_view>

#include "inspect/colour.h"
#include "inspect/command.h"

namespace chantab::inspect {

// The `explain` command.
inline constexpr std::string_view kExplainHelp =
    "Usage: chantab-inspect explain [--color=WHEN] FILE\n"
    "Prints the description file FILE (\"-\" for standard input) line by line as\n"
    "chantab reads it: the line's number, the line (shortened to 36 columns),\n"
    "then what chantab makes of it:\n"
    "\n"
    "  name \"...\"             the line the table name comes from\n"
    "  ignored: ...           a blank line, a comment, another key, a second\n"
    "                         NAME, a NAME without a value\n"
    "  Record: I, F, S, C     the record the line writes, as chantab lists it:\n"
    "                         record index, frequency (kHz), symbol rate\n"
    "                         (kS/s), constellation size. A * follows each\n"
    "                         field this line set; the others carry over from\n"
    "                         the record before, the index counting on by one\n"
    "  stop: ...              chantab stops here (check's message)\n"
    "  not compiled: ...      a number line chantab never reaches\n"
    "  outside the file: ...  text after a Ctrl-Z, which ends the file for\n"
    "                         chantab: it is never read\n"
    "\n"
    "On a terminal the line is coloured by what each number is (frequency,\n"
    "symbol rate, constellation size, record index), the name, comments and\n"
    "text that chantab ignores or stops at.\n"
    "\n"
    "      --color=WHEN  auto (the default: only when standard output is a\n"
    "                    terminal and NO_COLOR is unset or empty), always or\n"
    "                    never\n"
    "\n"
    "Exit status: 0 chantab compiles the file, 1 it stops there or the file\n"
    "cannot be read, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 1> kExplainOptions{{kColourOption}};
int RunExplain(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_EXPLAIN_H_
