// The raster a line-up itself keeps: the step and offset that most of its
// channels share, band by band, found from the channels alone, so that check
// can mark a channel moved off it in a file that names no channel plan.
#ifndef CHANTAB_ANALYSIS_RASTER_H_
#define CHANTAB_ANALYSIS_RASTER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace chantab::analysis {

// A channel of the line-up: the first record on a frequency, in the cable
// band at a rate cable carries.
struct LineupChannel {
  std::int32_t frequency;    // kHz
  std::int32_t symbol_rate;  // kS/s
};

// Channels `step` kHz apart at `residue` kHz past a multiple of the step,
// which `on` of the channels from `first` to `last` kHz lie on, the lowest
// at `origin`.
struct LineupRaster {
  std::int32_t step;
  std::int32_t residue;
  std::int32_t origin;
  std::size_t on;
  std::int32_t first;
  std::int32_t last;

  bool Holds(std::int32_t frequency) const { return frequency % step == residue; }
  // The frequency on the raster nearest to `frequency`; where it lies
  // halfway, the one below, and `halfway` is set.
  std::int32_t Nearest(std::int32_t frequency, bool* halfway) const;
};

// The rasters of a line-up and which one judges each channel.
struct LineupRasters {
  std::vector<LineupRaster> rasters;
  // For each channel, its raster's place in `rasters`; kNone where the
  // line-up keeps none there that enough of its channels share.
  std::vector<std::uint32_t> of;
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // The raster that judges channel `i`, or null.
  const LineupRaster* Of(std::size_t i) const { return of[i] == kNone ? nullptr : &rasters[of[i]]; }
};

// A raster needs this many channels on it, and three in four of the
// channels it judges, before check trusts it.
inline constexpr std::size_t kLeastOnRaster = 5;

// The rasters of `channels`, sorted by frequency, each frequency once.
// Channels of about half the width of the line-up's usual ones (half
// channels at 3450 kS/s) keep a raster of their own, as do the bands below
// and above 300 MHz, and parts of a band where the line-up changes raster.
// Linear in the channels, but for the sort of one copy of their widths.
LineupRasters InferLineupRasters(std::span<const LineupChannel> channels);

// Whether moving channel `i` of `channels` to `frequency` puts it on the
// line-up's raster and leaves every other channel as `rasters`, theirs,
// judge it: the rasters inferred again. Linear in the channels.
bool MoveKeepsRasters(std::span<const LineupChannel> channels, const LineupRasters& rasters,
                      std::size_t i, std::int32_t frequency);

// "482500 is off the line-up's raster of 8000 kHz from 114000 (25
// channels): 482000 meant?"
std::string OffLineupRasterText(const LineupRaster& raster, std::int32_t frequency);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_RASTER_H_
