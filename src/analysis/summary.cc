/*
 * Condenses a line-up's records into counts, bands, a raster and index runs, and words them as
 * text lines. A description is first compiled in memory and decoded, so the figures come from the
 * table chantab would write and not from the source text. SummariseLineup tallies the records in
 * ordered maps and derives the rest by walking these in ascending order, so the order of the
 * records does not matter. The raster has to be found before the bands, as its step sets how wide
 * a hole a band may have.
 */
#include "analysis/summary.h"

#include <algorithm>
#include <map>
#include <set>

#include "analysis/text.h"
#include "driver/compile_in_memory.h"
#include "table/constellation.h"
#include "table/decoder.h"

namespace chantab::analysis {
namespace {

// The most common first, then by value.
std::vector<std::pair<std::int32_t, std::size_t>> Counted(
    const std::map<std::int32_t, std::size_t>& counts) {
  std::vector<std::pair<std::int32_t, std::size_t>> sorted(counts.begin(), counts.end());
  // The map delivers values in ascending order and a stable sort leaves ties that way, so front()
  // is the smallest of the most common values. A plain sort could let tied steps or offsets change
  // places.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return sorted;
}

// The step without a raster: a European cable channel's width.
constexpr std::int32_t kDefaultStep = 8000;

std::string Run(std::int32_t first, std::int32_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

LineupSummary SummariseLineup(std::string_view name,
                              const std::vector<table::ChannelRecord>& records) {
  LineupSummary summary;
  summary.name = std::string(name);
  summary.records = records.size();
  std::map<std::int32_t, std::size_t> constellations;
  std::map<std::int32_t, std::size_t> rates;
  std::map<std::int32_t, std::size_t> frequencies;  // and how many records
  std::map<std::int32_t, std::size_t> indexes;
  for (const table::ChannelRecord& record : records) {
    ++constellations[table::ConstellationSize(record.constellation_code)];
    ++rates[record.symbol_rate];
    ++frequencies[record.frequency];
    ++indexes[record.index];
  }
  summary.constellations = Counted(constellations);
  summary.symbol_rates = Counted(rates);

  // Keys are distinct and ascending, so each step is above zero and can serve as a divisor below.
  // With 114000, 122000, 130000, 602000, 610000 and 615000 the steps are 8000 three times, 472000
  // and 5000, so 8000 wins; five of the six leave 2000 modulo 8000, and 615000 leaves 7000. A
  // single frequency gives no step and so no raster.
  std::map<std::int32_t, std::size_t> steps;
  for (auto it = frequencies.begin(); it != frequencies.end() && std::next(it) != frequencies.end();
       ++it) {
    ++steps[std::next(it)->first - it->first];
  }
  if (!steps.empty()) {
    std::int32_t step = Counted(steps).front().first;
    std::map<std::int32_t, std::size_t> offsets;
    for (const auto& [frequency, count] : frequencies) {
      ++offsets[frequency % step];
    }
    auto [offset, on] = Counted(offsets).front();
    summary.raster = LineupSummary::Raster{step, offset, on, frequencies.size()};
  }
  // A channel or two left out does not split a band.
  std::int64_t reach = 2 * std::int64_t{summary.raster ? summary.raster->step : kDefaultStep};
  for (const auto& [frequency, count] : frequencies) {
    // At a step of 8000 the reach is 16000: 122000 joins the band ending at 114000, while 602000
    // after 130000 opens a new one. The sums are 64-bit so that large values cannot overflow.
    if (!summary.bands.empty() && std::int64_t{frequency} - summary.bands.back().high <= reach) {
      summary.bands.back().high = frequency;
      summary.bands.back().records += count;
    } else {
      summary.bands.push_back({frequency, frequency, count});
    }
  }
  for (const auto& [index, count] : indexes) {
    // Counts all records that share an index, not just the later ones: an index held by two
    // records adds 2.
    summary.repeated_indexes += count > 1 ? count : 0;
    // The next index extends the run; otherwise what lies between becomes a gap, so 100 after the
    // run 0-2 records the gap 3-99. Widening first keeps the + 1 from overflowing at the largest
    // index.
    if (!summary.index_runs.empty() &&
        std::int64_t{summary.index_runs.back().second} + 1 == index) {
      summary.index_runs.back().second = index;
      continue;
    }
    if (!summary.index_runs.empty()) {
      summary.index_gaps.emplace_back(summary.index_runs.back().second + 1, index - 1);
    }
    summary.index_runs.emplace_back(index, index);
  }
  return summary;
}

// Gives nullopt for a nonzero status and also when no table came out, so the decoder below has
// bytes to read.
std::optional<LineupSummary> SummariseDescription(std::string_view bytes) {
  Compiled compiled = CompileInMemory(bytes);
  if (compiled.status != 0 || !compiled.table) {
    return std::nullopt;
  }
  table::DecodedTable table = table::DecodeTable(*compiled.table);
  return SummariseLineup(table.name, table.records);
}

std::vector<std::string> SummaryLines(const LineupSummary& summary) {
  std::vector<std::string> lines;
  lines.push_back("name: " + InQuotes(summary.name));
  lines.push_back("records: " + std::to_string(summary.records));
  // With no records the lists are empty, and the lines below would be labels with nothing after
  // them.
  if (summary.records == 0) {
    return lines;
  }
  std::string text = "constellations: ";
  for (std::size_t i = 0; i < summary.constellations.size(); ++i) {
    const auto& [size, count] = summary.constellations[i];
    text += (i > 0 ? ", " : "") + (size != 0 ? std::to_string(size) + "-QAM" : "no size") + " x" +
            std::to_string(count);
  }
  lines.push_back(text);
  text = "symbol rates: ";
  for (std::size_t i = 0; i < summary.symbol_rates.size(); ++i) {
    const auto& [rate, count] = summary.symbol_rates[i];
    text += (i > 0 ? ", " : "") + std::to_string(rate) + " kS/s x" + std::to_string(count);
  }
  lines.push_back(text);
  text = "bands: ";
  for (std::size_t i = 0; i < summary.bands.size(); ++i) {
    const LineupSummary::Band& band = summary.bands[i];
    text += (i > 0 ? ", " : "") + Run(band.low, band.high) + " kHz (" +
            Plural(band.records, "record") + ")";
  }
  lines.push_back(text);
  // Left out when the line-up has fewer than two distinct frequencies.
  if (summary.raster) {
    const LineupSummary::Raster& raster = *summary.raster;
    lines.push_back("raster: " + std::to_string(raster.step) + " kHz steps at offset " +
                    std::to_string(raster.offset) + " kHz (" + std::to_string(raster.on) + " of " +
                    std::to_string(raster.frequencies) +
                    (raster.frequencies == 1 ? " frequency)" : " frequencies)"));
  }
  text = "indexes: ";
  for (std::size_t i = 0; i < summary.index_runs.size(); ++i) {
    text += (i > 0 ? ", " : "") + Run(summary.index_runs[i].first, summary.index_runs[i].second);
  }
  if (!summary.index_gaps.empty()) {
    text += "; gaps ";
    for (std::size_t i = 0; i < summary.index_gaps.size(); ++i) {
      text += (i > 0 ? ", " : "") + Run(summary.index_gaps[i].first, summary.index_gaps[i].second);
    }
  }
  if (summary.repeated_indexes > 0) {
    text += "; " + Plural(summary.repeated_indexes, "record") + " on a repeated index";
  }
  lines.push_back(text);
  return lines;
}

}  // namespace chantab::analysis
