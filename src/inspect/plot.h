// `plot`: the frequency plan of a table as an SVG picture.
#ifndef CHANTAB_INSPECT_PLOT_H_
#define CHANTAB_INSPECT_PLOT_H_

#include <array>
#include <string>

#include "inspect/command.h"
#include "table/decoder.h"

namespace chantab::inspect {

inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 400;

// The band on a frequency axis in MHz with one block per record, centred on
// its frequency, as wide as the channel occupies (symbol rate x 1.15, or
// 8 MHz for a symbol rate no line can give), labelled with its record index
// and coloured by constellation. Overlapping blocks stand in lanes above
// each other and the overlap is marked under the band; gaps show as empty
// band. The axis holds the drawn channels; a frequency below 50 MHz or above
// 1800 MHz is marked at the band's edge instead. The table name is the title,
// in smaller type or shortened when it is wide, and whole in <title>; it
// shows as messages show it (Printable): a byte that is no UTF-8 as \xNN.
// Records without a frequency are counted, not drawn.
std::string PlotTable(const table::DecodedTable& table);

// The `plot` command.
inline constexpr std::string_view kPlotHelp =
    "Usage: chantab-inspect plot [TABLE] [-o PLAN.svg]\n"
    "Draws the frequency plan of TABLE (default Tavro.dat) as an SVG picture:\n"
    "a block per record at its frequency, as wide as the channel occupies\n"
    "(symbol rate x 1.15), labelled with its record index and coloured by\n"
    "constellation; overlaps are marked in red. Frequencies below 50 MHz or\n"
    "above 1800 MHz are marked at the edge of the band.\n"
    "\n"
    "  -o, --output FILE  write the picture to FILE (\"-\": standard output, the\n"
    "                     default); never the table it reads\n"
    "\n"
    "Exit status: 0 success, 1 an unreadable table or output, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 1> kPlotOptions{{{"output", 'o', true}}};
int RunPlot(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_PLOT_H_
