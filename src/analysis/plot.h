// `plot`: the frequency plan of a table as an SVG picture.
#ifndef CHANTAB_ANALYSIS_PLOT_H_
#define CHANTAB_ANALYSIS_PLOT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/decoder.h"
#include "table/record.h"

namespace chantab::analysis {

inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 400;

// The band on a frequency axis in MHz with one block per record, centred on
// its frequency, as wide as the channel occupies (symbol rate x 1.15, or
// 8 MHz for a symbol rate no line can give), labelled with its record index
// and coloured by constellation. Overlapping blocks stand in lanes above
// each other and the overlap is marked under the band; channels that
// overlap by more than receivers cope with are outlined; gaps show as empty
// band. The axis holds the drawn channels; a frequency below 50 MHz or above
// 1800 MHz is marked at the band's edge instead. The table name is the title,
// in smaller type or shortened when it is wide, and whole in <title>; it
// shows as messages show it (Printable): a byte that is no UTF-8 as \xNN.
// Records without a frequency are counted, not drawn.
std::string PlotTable(const table::DecodedTable& table);

// A record's block on the band, in kHz.
struct PlotBlock {
  std::int64_t low;
  std::int64_t high;
  int lane;  // 0 at the bottom of the band
  table::ChannelRecord record;
  // It overlaps another channel more than a receiver copes with, as check's
  // channel-overlap warning says: outlined in red.
  bool clashing;
  std::size_t position = 0;  // the record's place in the table, from 0
};

// What PlotTable draws, as plain numbers (kHz): the layout without the drawing.
struct PlotPlan {
  std::vector<PlotBlock> blocks;  // by low edge, then in file order
  int lanes = 1;
  std::vector<std::pair<std::int64_t, std::int64_t>> overlaps;  // covered by two blocks or more
  std::int64_t axis_low = 0;  // at the band's left and right edges
  std::int64_t axis_high = 0;
  std::vector<std::int64_t> ticks;
  std::vector<table::ChannelRecord> below;  // marked at the left edge, in file order
  std::vector<table::ChannelRecord> above;  // marked at the right edge
  std::size_t without_frequency = 0;
};

PlotPlan PlanPlot(const table::DecodedTable& table);
// Whether `plan` of `table` would show no channel though the table holds
// records (none has a frequency): `plot` refuses to draw such a picture.
bool ShowsNoChannel(const PlotPlan& plan, const table::DecodedTable& table);
// The SVG picture of `plan`, titled `name`.
std::string DrawPlot(const PlotPlan& plan, std::string_view name);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_PLOT_H_
