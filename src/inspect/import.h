// The `import` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_IMPORT_H_
#define CHANTAB_INSPECT_IMPORT_H_

#include <array>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// The `import` command.
inline constexpr std::string_view kImportHelp =
    "Usage: chantab-inspect import [--name NAME | --into LINEUP [-i] [--drop-missing]] FILE...\n"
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
    "      --into LINEUP\n"
    "                   merge the channels into the description LINEUP and\n"
    "                   print it: a channel on a frequency LINEUP has keeps its\n"
    "                   line, index and comment, a new symbol rate or\n"
    "                   constellation written on its line; a new channel is\n"
    "                   added where its frequency fits, with an index no record\n"
    "                   uses (\"; new in FILE\"); a channel no FILE has is kept\n"
    "                   (\"; missing from FILE\"). Standard error names each\n"
    "                   by its frequency. The result is in format's layout, and\n"
    "                   no other record of LINEUP's table changes\n"
    "  -i, --in-place   with --into: write the result into LINEUP\n"
    "      --drop-missing\n"
    "                   with --into: remove the channels no FILE has\n"
    "\n"
    "Exit status: 0 success, 1 an unreadable file, no channel to write or a\n"
    "LINEUP that chantab does not compile, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 4> kImportOptions{
    {{"name", 0, true}, {"into", 0, true}, {"in-place", 'i', false}, {"drop-missing", 0, false}}};
int RunImport(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_IMPORT_H_
