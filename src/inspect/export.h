// The `export` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_EXPORT_H_
#define CHANTAB_INSPECT_EXPORT_H_

#include <array>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// The `export` command.
inline constexpr std::string_view kExportHelp =
    "Usage: chantab-inspect export [--format dvbv5|channel] [TABLE]\n"
    "Writes the records of TABLE (default Tavro.dat, \"-\" for standard input)\n"
    "as a DVB-C scan table on standard output, for dvbv5-scan, dvbv5-zap and\n"
    "dvb-format-convert, and for 'chantab-inspect import':\n"
    "\n"
    "  dvbv5    the default: [index N] blocks, N the record index, with\n"
    "           DELIVERY_SYSTEM = DVBC/ANNEX_A, FREQUENCY in Hz, SYMBOL_RATE in\n"
    "           symbols per second, INNER_FEC = NONE, MODULATION = QAM/256 and\n"
    "           INVERSION = AUTO; frequencies of 50000 to 4294967 kHz\n"
    "  channel  one line per channel, C 474000000 6900000 NONE QAM256, without\n"
    "           the record index; frequencies of 50000 to 2147483 kHz\n"
    "\n"
    "A comment line holds the table name: # table name: \"...\", with \\\\, \\\"\n"
    "and \\xNN escapes. A record without a frequency or with one outside the\n"
    "format's range (the DVB tools keep 32 bits of Hz, signed in the channel\n"
    "format), or with a field no description sets, is skipped with a warning\n"
    "on standard error. An [index N] that breaks the count and that no\n"
    "description line sets (1000 or more, a constellation size) is written with\n"
    "a warning: import follows the count there.\n"
    "\n"
    "      --format FORMAT  dvbv5 or channel\n"
    "\n"
    "Exit status: 0 success, 1 an unreadable table or one without any channel,\n"
    "2 a usage fault.\n";
inline constexpr std::array<std::string_view, 2> kExportFormatWords{"dvbv5", "channel"};
inline constexpr std::array<OptionSpec, 1> kExportOptions{
    {{"format", 0, true, false, kExportFormatWords}}};
int RunExport(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_EXPORT_H_
