// `check --summary`: what a line-up holds, in a few lines: its records, the
// channels per constellation and symbol rate, the bands, the raster, the
// record indexes and the name.
#ifndef CHANTAB_ANALYSIS_SUMMARY_H_
#define CHANTAB_ANALYSIS_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/record.h"

namespace chantab::analysis {

struct LineupSummary {
  std::string name;
  std::size_t records = 0;
  // Value and count, the most common first (then by value).
  std::vector<std::pair<std::int32_t, std::size_t>> constellations;  // sizes; 0 for no size
  std::vector<std::pair<std::int32_t, std::size_t>> symbol_rates;
  // Runs of frequencies (kHz), each at most two raster steps (or 16 MHz
  // without a raster) from the one before, with how many records lie in each.
  struct Band {
    std::int32_t low;
    std::int32_t high;
    std::size_t records;
  };
  std::vector<Band> bands;
  // The step between neighbouring frequencies that most share, the offset
  // (frequency modulo step) most share, and how many frequencies lie on it.
  struct Raster {
    std::int32_t step;
    std::int32_t offset;
    std::size_t on;
    std::size_t frequencies;  // distinct
  };
  std::optional<Raster> raster;
  // The record indexes in runs, and the runs no record uses between them.
  std::vector<std::pair<std::int32_t, std::int32_t>> index_runs;
  std::vector<std::pair<std::int32_t, std::int32_t>> index_gaps;
  std::size_t repeated_indexes = 0;  // records whose index another record has
};

LineupSummary SummariseLineup(std::string_view name,
                              const std::vector<table::ChannelRecord>& records);

// The summary of the description `bytes`, or nullopt where chantab stops on it.
std::optional<LineupSummary> SummariseDescription(std::string_view bytes);

// The summary in lines without line ends: "name: ...", "records: 44",
// "constellations: 256-QAM x40, 64-QAM x4", "symbol rates: ...", "bands:
// ...", "raster: ...", "indexes: 0-39, 100-103 (gap 40-99)".
std::vector<std::string> SummaryLines(const LineupSummary& summary);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_SUMMARY_H_
