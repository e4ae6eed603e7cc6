// The `import` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_IMPORT_H_
#define CHANTAB_INSPECT_IMPORT_H_

#include <array>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// The `import` command.
inline constexpr std::string_view kImportHelp =
    "Usage: chantab-inspect import [--name NAME] FILE...\n"
    "Turns the cable (DVB-C) entries of scan tables, in the [CHANNEL] key and\n"
    "value format or the one-line format (C 330000000 6900000 NONE QAM256),\n"
    "into one description file on standard output. An entry the table cannot\n"
    "carry is skipped with a warning on standard error. An [index N] header\n"
    "gives the record index.\n"
    "\n"
    "      --name NAME  the table name (a blank at its end is kept by a zero\n"
    "                   byte after it, as dump writes it); by default the\n"
    "                   first file's # table name: \"...\" comment, as export\n"
    "                   writes it, or its first comment when it reads as a\n"
    "                   network name, or else its file name\n"
    "\n"
    "Exit status: 0 success, 1 an unreadable file or no channel to write,\n"
    "2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 1> kImportOptions{{{"name", 0, true}}};
int RunImport(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_IMPORT_H_
