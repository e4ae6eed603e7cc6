// `diff --channels`: two tables compared channel by channel, a channel known
// by its frequency, so that lines moved or inserted read as what they are.
#ifndef CHANTAB_ANALYSIS_CHANNEL_DIFF_H_
#define CHANTAB_ANALYSIS_CHANNEL_DIFF_H_

#include <cstdint>
#include <string>
#include <vector>

#include "table/record.h"

namespace chantab::analysis {

struct ChannelDiff {
  std::vector<table::ChannelRecord> added;    // by frequency
  std::vector<table::ChannelRecord> removed;  // by frequency
  struct Changed {
    table::ChannelRecord before;
    table::ChannelRecord after;
  };
  std::vector<Changed> changed;  // symbol rate or constellation; by frequency
  // Runs of old record indexes, each one more than the one before, that all
  // moved by `by`.
  struct Renumbered {
    std::int32_t first;
    std::int32_t last;
    std::int64_t by;
  };
  std::vector<Renumbered> renumbered;  // by old index
  bool reordered = false;              // the channels both tables have come in another order

  bool same() const {
    return added.empty() && removed.empty() && changed.empty() && renumbered.empty() && !reordered;
  }
};

// Records pair by frequency: on a repeated frequency first the records of the
// same symbol rate and constellation, then in table order.
ChannelDiff DiffChannels(const std::vector<table::ChannelRecord>& before,
                         const std::vector<table::ChannelRecord>& after);

// One line per channel added, removed or changed, per run renumbered, and
// "same channels, in another order" (or "channels in another order" beside
// other changes), each ending in "\n"; empty when nothing differs.
std::string FormatChannelDiff(const ChannelDiff& diff);

// {"same", "added": [{"frequency_khz", "after"}], "removed": [{"frequency_khz",
// "before"}], "changed": [{"frequency_khz", "before", "after"}], "renumbered":
// [{"first", "last", "by"}], "reordered"}, records as `dump --json` writes them.
std::string ChannelDiffAsJson(const ChannelDiff& diff);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_CHANNEL_DIFF_H_
