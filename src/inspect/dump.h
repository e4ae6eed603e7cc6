// The `dump` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_DUMP_H_
#define CHANTAB_INSPECT_DUMP_H_

#include <array>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// The `dump` command.
inline constexpr std::string_view kDumpHelp =
    "Usage: chantab-inspect dump [--listing | --json] [TABLE]\n"
    "Prints TABLE (default Tavro.dat, \"-\" for standard input) as a description\n"
    "file that chantab compiles back to the same bytes; each line gives only the\n"
    "values that change. A table no description can give is refused, with the\n"
    "record and file offset of each reason. TABLE may also be a description,\n"
    "compiled in memory by chantab's own code.\n"
    "\n"
    "      --listing  print chantab's listing line of each record instead\n"
    "      --json     print the name and the records as JSON instead\n"
    "\n"
    "Exit status: 0 success, 1 unreadable or inexpressible table, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 2> kDumpOptions{
    {{"listing", 0, false}, {"json", 0, false}}};
int RunDump(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_DUMP_H_
