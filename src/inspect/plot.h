// The `plot` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_PLOT_H_
#define CHANTAB_INSPECT_PLOT_H_

#include <array>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// The `plot` command.
inline constexpr std::string_view kPlotHelp =
    "Usage: chantab-inspect plot [TABLE] [-o PLAN.svg]\n"
    "Draws the frequency plan of TABLE (default Tavro.dat) as an SVG picture:\n"
    "a block per record at its frequency, as wide as the channel occupies\n"
    "(symbol rate x 1.15), labelled with its record index and coloured by\n"
    "constellation; overlaps are marked in red, and channels that overlap by\n"
    "more than 300 kHz are outlined in red. Frequencies below 50 MHz or\n"
    "above 1800 MHz are marked at the edge of the band. TABLE may also be a\n"
    "description, compiled in memory by chantab's own code.\n"
    "\n"
    "  -o, --output FILE  write the picture to FILE (\"-\": standard output, the\n"
    "                     default); never the table it reads, by any name\n"
    "                     or as standard input; replaced only once complete\n"
    "\n"
    "Exit status: 0 success, 1 an unreadable table or output or one without a\n"
    "frequency, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 1> kPlotOptions{{{"output", 'o', true}}};
int RunPlot(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_PLOT_H_
