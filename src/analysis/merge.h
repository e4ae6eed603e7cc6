// `import --into`: a later scan merged into a line-up that people keep, so
// that receivers' favourites (record indexes) and the maintainer's comments
// and numbering survive.
#ifndef CHANTAB_ANALYSIS_MERGE_H_
#define CHANTAB_ANALYSIS_MERGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/import.h"

namespace chantab::analysis {

struct MergeOptions {
  bool drop_missing = false;  // remove the lines of channels that no scan has
};

// What happened to one channel, for standard error.
struct MergeEvent {
  enum class Kind { kAdded, kChanged, kMissingKept, kDropped };
  Kind kind;
  std::int32_t frequency;  // kHz
  std::string text;        // "added 338000 kHz as record 120 (6900 kS/s, 256-QAM)", ...
};

struct MergeResult {
  // The new description, in format's layout; nullopt when the line-up was
  // refused, and `refusal` says why.
  std::optional<std::string> text;
  std::string refusal;
  std::vector<MergeEvent> events;  // by frequency
};

// Merges the channels of `scans` into the description `lineup`. Records pair
// with channels by frequency (a repeated frequency first with the channel of
// the same values, then in file order). A paired record keeps its line, place,
// index and comment; a new symbol rate or constellation is written on its
// line, and the next line gets what it carried before, so that no other
// record changes. A new channel is written where its frequency fits, with an
// index no record uses, and "; new in SCAN"; where that place would renumber
// the record after it, it goes after a later record. A record no scan has
// gets "; missing from SCAN..." (or is removed, with drop_missing, where that
// renumbers nothing else). A channel of a later scan on a frequency an
// earlier scan has is left out. The line-up must compile; the result is
// compiled in memory and checked against the records it should give.
MergeResult MergeScans(std::string_view lineup, const std::vector<ScanTable>& scans,
                       const MergeOptions& options = {});

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_MERGE_H_
