#include "analysis/raster.h"

#include <algorithm>
#include <array>

#include "analysis/cable.h"

namespace chantab::analysis {
namespace {

// The rasters tried, widest first, so that of two that hold as many
// channels the wider wins (every channel on 8 MHz steps is on 4 MHz steps).
// Cable networks space channels 8, 7 or 6 MHz apart, and half channels half
// that.
constexpr std::array<std::int32_t, 6> kSteps{8000, 7000, 6000, 4000, 3500, 3000};

// Below 300 MHz (bands I to III and the midband) networks carry rasters of
// their own, as the German D channels 1 MHz off the UHF raster; from the
// hyperband up, one 8 MHz raster is the rule.
constexpr std::int32_t kBandSplit = 300000;

// A split of a band where the raster changes must score this much more than
// the band's one raster: a single channel moved at a band's edge would
// otherwise be a raster of its own.
constexpr std::size_t kSplitGain = 2;
// Splits of a band into at most 2^kMaxDepth parts.
constexpr int kMaxDepth = 3;

std::int64_t WidthOf(std::int32_t symbol_rate) {
  return std::int64_t{symbol_rate} * (100 + kRollOffPercent) / 100;
}

// What a raster that `best` of `count` channels lie on is worth: the
// channels on it less those it would mark, none unless enough lie on it to
// trust it. Of two ways to split a band that trust as many channels, the
// one that marks fewer is right.
std::size_t Trusted(std::size_t best, std::size_t count) {
  return best >= kLeastOnRaster && 4 * best >= 3 * count ? 2 * best - count : 0;
}

// The best raster of a run of channels of one class.
struct Best {
  std::size_t score = 0;  // Trusted(on, count): 0 when not trusted
  std::size_t on = 0;
  std::int32_t step = 0;
  std::int32_t residue = 0;
};

class Inference {
 public:
  Inference(std::span<const LineupChannel> channels, LineupRasters& result)
      : channels_(channels), result_(result) {}

  // The channels `members` (by frequency) of one class: the steps no finer
  // than nine tenths of their usual width, then each band.
  void Class(const std::vector<std::size_t>& members) {
    if (members.empty()) {
      return;
    }
    std::vector<std::int64_t> widths;
    widths.reserve(members.size());
    for (std::size_t i : members) {
      widths.push_back(WidthOf(channels_[i].symbol_rate));
    }
    auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    steps_.clear();
    for (std::int32_t step : kSteps) {
      if (10 * std::int64_t{step} >= 9 * *middle) {
        steps_.push_back(step);
      }
    }
    members_ = &members;
    auto split = std::partition_point(members.begin(), members.end(), [&](std::size_t i) {
      return channels_[i].frequency < kBandSplit;
    });
    const auto at = static_cast<std::size_t>(split - members.begin());
    Part(0, at, 0);
    Part(at, members.size(), 0);
  }

 private:
  std::int32_t FrequencyAt(std::size_t k) const { return channels_[(*members_)[k]].frequency; }

  // Members [begin, end): one raster, or two parts of their own where the
  // line-up changes raster between them.
  void Part(std::size_t begin, std::size_t end, int depth) {
    if (begin == end) {
      return;
    }
    const Best whole = BestOf(begin, end);
    if (depth < kMaxDepth && end - begin >= 2) {
      // What each prefix and each suffix explains, over the steps.
      std::vector<std::size_t> prefix(end - begin, 0);
      std::vector<std::size_t> suffix(end - begin, 0);
      for (std::int32_t step : steps_) {
        Grow(begin, end, step, [&](std::size_t k, std::size_t best) {
          prefix[k - begin] = std::max(prefix[k - begin], Trusted(best, k - begin + 1));
        });
        GrowBack(begin, end, step, [&](std::size_t k, std::size_t best) {
          suffix[k - begin] = std::max(suffix[k - begin], Trusted(best, end - k));
        });
      }
      std::size_t split = 0;
      std::size_t scored = 0;
      for (std::size_t s = begin + 1; s < end; ++s) {
        std::size_t both = prefix[s - 1 - begin] + suffix[s - begin];
        if (both > scored) {
          scored = both;
          split = s;
        }
      }
      if (split != 0 && scored >= whole.score + kSplitGain) {
        Part(begin, split, depth + 1);
        Part(split, end, depth + 1);
        return;
      }
    }
    if (whole.score == 0) {
      return;
    }
    std::int32_t origin = 0;
    for (std::size_t k = begin; k < end; ++k) {
      if (FrequencyAt(k) % whole.step == whole.residue) {
        origin = FrequencyAt(k);
        break;
      }
    }
    const auto index = static_cast<std::uint32_t>(result_.rasters.size());
    result_.rasters.push_back(
        {whole.step, whole.residue, origin, whole.on, FrequencyAt(begin), FrequencyAt(end - 1)});
    for (std::size_t k = begin; k < end; ++k) {
      result_.of[(*members_)[k]] = index;
    }
  }

  // The raster of [begin, end) that most of them lie on, if trusted.
  Best BestOf(std::size_t begin, std::size_t end) {
    Best best;
    for (std::int32_t step : steps_) {
      std::size_t most = 0;
      std::int32_t residue = 0;
      Grow(begin, end, step, [&](std::size_t k, std::size_t count) {
        if (count > most) {
          most = count;
          residue = FrequencyAt(k) % step;
        }
      });
      if (Trusted(most, end - begin) > best.score) {
        best = {Trusted(most, end - begin), most, step, residue};
      }
    }
    return best;
  }

  // Counts the members from `begin` on by their place on `step`: `seen`
  // gets each member's index and the most members on one place so far.
  template <typename Seen>
  void Grow(std::size_t begin, std::size_t end, std::int32_t step, Seen seen) {
    counts_.resize(static_cast<std::size_t>(kSteps.front()));
    std::size_t most = 0;
    for (std::size_t k = begin; k < end; ++k) {
      std::size_t& count = counts_[static_cast<std::size_t>(FrequencyAt(k) % step)];
      most = std::max(most, ++count);
      seen(k, most);
    }
    Clear(begin, end, step);
  }
  // As Grow, from `end` back to `begin`.
  template <typename Seen>
  void GrowBack(std::size_t begin, std::size_t end, std::int32_t step, Seen seen) {
    counts_.resize(static_cast<std::size_t>(kSteps.front()));
    std::size_t most = 0;
    for (std::size_t k = end; k-- > begin;) {
      std::size_t& count = counts_[static_cast<std::size_t>(FrequencyAt(k) % step)];
      most = std::max(most, ++count);
      seen(k, most);
    }
    Clear(begin, end, step);
  }
  // Only the places counted are cleared: a line-up has far fewer channels
  // than a raster has places.
  void Clear(std::size_t begin, std::size_t end, std::int32_t step) {
    for (std::size_t k = begin; k < end; ++k) {
      counts_[static_cast<std::size_t>(FrequencyAt(k) % step)] = 0;
    }
  }

  std::span<const LineupChannel> channels_;
  LineupRasters& result_;
  const std::vector<std::size_t>* members_ = nullptr;
  std::vector<std::int32_t> steps_;
  std::vector<std::size_t> counts_;  // by place on a step, zero between passes
};

}  // namespace

std::int32_t LineupRaster::Nearest(std::int32_t frequency, bool* halfway) const {
  const std::int32_t below = frequency - ((frequency - residue) % step + step) % step;
  const std::int32_t above = below == frequency ? below : below + step;
  *halfway = frequency - below == above - frequency && below != above;
  return frequency - below <= above - frequency ? below : above;
}

LineupRasters InferLineupRasters(std::span<const LineupChannel> channels) {
  LineupRasters result;
  result.of.assign(channels.size(), LineupRasters::kNone);
  if (channels.size() < kLeastOnRaster) {
    return result;
  }
  // Half channels sit between the usual ones' raster places: each width
  // class keeps a raster of its own.
  std::vector<std::int64_t> widths;
  widths.reserve(channels.size());
  for (const LineupChannel& channel : channels) {
    widths.push_back(WidthOf(channel.symbol_rate));
  }
  auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
  std::nth_element(widths.begin(), middle, widths.end());
  const std::int64_t usual = *middle;
  widths = {};
  std::vector<std::size_t> wide;
  std::vector<std::size_t> narrow;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    (8 * WidthOf(channels[i].symbol_rate) <= 5 * usual ? narrow : wide).push_back(i);
  }
  Inference inference(channels, result);
  inference.Class(wide);
  inference.Class(narrow);
  return result;
}

bool MoveKeepsRasters(std::span<const LineupChannel> channels, const LineupRasters& rasters,
                      std::size_t i, std::int32_t frequency) {
  std::vector<LineupChannel> moved(channels.begin(), channels.end());
  moved[i].frequency = frequency;
  // One channel moved within its neighbours: turned into place.
  auto at = moved.begin() + static_cast<std::ptrdiff_t>(i);
  auto to = std::lower_bound(
      moved.begin(), moved.end(), frequency,
      [](const LineupChannel& channel, std::int32_t f) { return channel.frequency < f; });
  if (to < at) {
    std::rotate(to, at, at + 1);
  } else if (to > at + 1) {
    std::rotate(at, at + 1, to);
  }
  auto off = [](std::span<const LineupChannel> of, const LineupRasters& inferred) {
    std::vector<std::int32_t> frequencies;
    for (std::size_t k = 0; k < of.size(); ++k) {
      if (const LineupRaster* raster = inferred.Of(k);
          raster != nullptr && !raster->Holds(of[k].frequency)) {
        frequencies.push_back(of[k].frequency);
      }
    }
    return frequencies;
  };
  std::vector<std::int32_t> before = off(channels, rasters);
  std::erase(before, channels[i].frequency);
  return off(moved, InferLineupRasters(moved)) == before;
}

std::string OffLineupRasterText(const LineupRaster& raster, std::int32_t frequency) {
  bool halfway = false;
  const std::int32_t nearest = raster.Nearest(frequency, &halfway);
  std::string text = std::to_string(frequency) + " is off the line-up's raster of " +
                     std::to_string(raster.step) + " kHz from " + std::to_string(raster.origin) +
                     " (" + std::to_string(raster.on) + " channels): " + std::to_string(nearest);
  if (halfway) {
    text += " or " + std::to_string(nearest + raster.step);
  }
  return text + " meant?";
}

}  // namespace chantab::analysis
