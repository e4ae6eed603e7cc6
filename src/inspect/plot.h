// `plot`: the frequency plan of a table as an SVG picture.
#ifndef CHANTAB_INSPECT_PLOT_H_
#define CHANTAB_INSPECT_PLOT_H_

#include <string>

#include "table/decoder.h"

namespace chantab::inspect {

inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 400;

// The band on a frequency axis in MHz with one 8 MHz block per record,
// centred on its frequency, labelled with its record index and coloured by
// constellation. Overlapping blocks stand in lanes above each other and the
// overlap is marked under the band; gaps show as empty band. The table name
// is the title. Records without a frequency are counted, not drawn.
std::string PlotTable(const table::DecodedTable& table);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_PLOT_H_
