// The `diff` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_DIFF_H_
#define CHANTAB_INSPECT_DIFF_H_

#include <array>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// The `diff` command.
inline constexpr std::string_view kDiffHelp =
    "Usage: chantab-inspect diff [--channels] [--json] OLD NEW\n"
    "Prints what changes for the receivers from OLD to NEW: the table name, and\n"
    "each record removed, changed (its fields before and after), added or moved:\n"
    "\n"
    "  record 0101: 16-QAM -> 64-QAM\n"
    "  record 0003 moved: position 3 -> 0\n"
    "\n"
    "OLD and NEW are each a table (Tavro.dat) or a description file, which is\n"
    "compiled in memory by chantab's own code; nothing is written. A file that\n"
    "holds the fixed bytes of a table's header is a table, any other a\n"
    "description. \"-\" is standard input, for one of the two.\n"
    "\n"
    "Records are matched by record index: equal records first, as many as keep\n"
    "their order, then each changed record with one of its own index; where an\n"
    "index repeats, by position in file order, first between the same equal\n"
    "records. A record whose index alone changed is shown renumbered. The order\n"
    "of the records is part of the table: the fewest records that give the new\n"
    "order are shown moved.\n"
    "Tables are the same only when their bytes are; bytes that no field shows\n"
    "are named by their first file offset. A table and the description it was\n"
    "compiled from compare equal.\n"
    "\n"
    "      --channels  compare channel by channel instead: records pair by\n"
    "                  frequency, and each channel added, removed or changed\n"
    "                  (symbol rate, constellation) is shown with its record,\n"
    "                  renumbered records as runs (\"records 20-23 renumbered\n"
    "                  +1\"), and the same channels in another order in one line\n"
    "                  (\"same channels, in another order\"); the name and\n"
    "                  other bytes are not compared\n"
    "      --json      print the differences as JSON instead; with --channels,\n"
    "                  an object of arrays \"added\", \"removed\", \"changed\"\n"
    "                  (each with \"frequency_khz\" and the records \"before\"\n"
    "                  and \"after\"), \"renumbered\" ({\"first\", \"last\", \"by\"})\n"
    "                  and the booleans \"reordered\" and \"same\"\n"
    "\n"
    "Exit status as diff(1): 0 the same, 1 different, 2 trouble (a usage fault,\n"
    "a file that cannot be read or is no table, a description chantab stops on,\n"
    "output that cannot be written).\n";
inline constexpr std::array<OptionSpec, 2> kDiffOptions{
    {{"json", 0, false}, {"channels", 0, false}}};
int RunDiff(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_DIFF_H_
