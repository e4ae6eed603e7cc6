/*
 * Pairs the records of two tables by frequency, sorts what differs into added, removed, changed,
 * renumbered and reordered, and writes the result as text or JSON. DiffChannels does the comparing
 * and fixes the order of the lists; the two writers only walk the finished ChannelDiff, so both
 * give the entries in the same order.
 */
#include "analysis/channel_diff.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "analysis/json.h"
#include "table/constellation.h"

namespace chantab::analysis {
namespace {

using table::ChannelRecord;

// Leaves the index out: a record that only got another number is renumbered, not changed.
bool SameChannel(const ChannelRecord& a, const ChannelRecord& b) {
  return a.frequency == b.frequency && a.symbol_rate == b.symbol_rate &&
         a.constellation_code == b.constellation_code;
}

// A size of 0 stands for a code without a known constellation, which is then shown as its bare
// number.
std::string ConstellationText(std::uint8_t code) {
  std::int32_t size = table::ConstellationSize(code);
  return size != 0 ? std::to_string(size) + "-QAM" : "constellation code " + std::to_string(code);
}

std::string Fields(const ChannelRecord& record) {
  return "record " + std::to_string(record.index) + ", " + std::to_string(record.symbol_rate) +
         " kS/s, " + ConstellationText(record.constellation_code);
}

// Zero would get no sign, but a run's shift is never zero, since only records whose index differs
// are collected.
std::string Signed(std::int64_t value) {
  // Appended, not prefixed: g++ 12 at -O3 warns falsely on "+" + a temporary.
  std::string signed_text = value > 0 ? "+" : "";
  signed_text += std::to_string(value);
  return signed_text;
}

bool ByFrequency(const ChannelRecord& a, const ChannelRecord& b) {
  return a.frequency < b.frequency;
}

}  // namespace

// Compares every old record with the new ones, so the time grows with the product of the two table
// sizes. The inputs may be in any order and may repeat a frequency.
ChannelDiff DiffChannels(const std::vector<ChannelRecord>& before,
                         const std::vector<ChannelRecord>& after) {
  ChannelDiff diff;
  // partner[i] is the position in `after` of the record paired with before[i]; taken[j] keeps a
  // new record from being paired twice.
  std::vector<std::optional<std::size_t>> partner(before.size());
  std::vector<bool> taken(after.size(), false);
  // Exact matches go first, or a repeated frequency would read as changes. With 474000 at 6900
  // then 6875 before, and at 6875 then 6900 after, a single pass by frequency would pair them
  // crosswise and report two changes; this way both match and only their order differs.
  for (bool exact : {true, false}) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      // The test of partner[i] stops at the first match and also skips records that the exact pass
      // has paired.
      for (std::size_t j = 0; j < after.size() && !partner[i]; ++j) {
        if (!taken[j] && before[i].frequency == after[j].frequency &&
            (!exact || SameChannel(before[i], after[j]))) {
          partner[i] = j;
          taken[j] = true;
        }
      }
    }
  }
  std::vector<std::pair<ChannelRecord, ChannelRecord>> renumbered;
  // Empty until the first pair, which therefore cannot count as out of order.
  std::optional<std::size_t> last_new;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!partner[i]) {
      diff.removed.push_back(before[i]);
      continue;
    }
    const ChannelRecord& now = after[*partner[i]];
    // In another order: some pair comes earlier in the new table than the
    // pair before it in the old one.
    diff.reordered = diff.reordered || (last_new && *partner[i] < *last_new);
    // Removed records never get here, so a gap in the old table does not count as another order.
    // New positions 2, 0, 1 do: 0 comes after 2.
    last_new = partner[i];
    if (!SameChannel(before[i], now)) {
      diff.changed.push_back({before[i], now});
    }
    // Independent of the test above: one pair can be both changed and renumbered.
    if (before[i].index != now.index) {
      renumbered.emplace_back(before[i], now);
    }
  }
  for (std::size_t j = 0; j < after.size(); ++j) {
    if (!taken[j]) {
      diff.added.push_back(after[j]);
    }
  }
  // Stable sorts keep records on the same frequency in table order.
  std::stable_sort(diff.added.begin(), diff.added.end(), ByFrequency);
  std::stable_sort(diff.removed.begin(), diff.removed.end(), ByFrequency);
  std::stable_sort(diff.changed.begin(), diff.changed.end(),
                   [](const ChannelDiff::Changed& a, const ChannelDiff::Changed& b) {
                     return a.before.frequency < b.before.frequency;
                   });
  // Runs are built by looking at the last one alone, so the old indexes must ascend here; the
  // table itself need not have them in order.
  std::stable_sort(renumbered.begin(), renumbered.end(),
                   [](const auto& a, const auto& b) { return a.first.index < b.first.index; });
  for (const auto& [old_record, new_record] : renumbered) {
    // Widened first, as the difference of two 32-bit indexes may not fit in 32 bits.
    std::int64_t by = std::int64_t{new_record.index} - old_record.index;
    // A run goes on only with the same shift and the very next old index: 20 to 21 and 21 to 22
    // make one run 20-21 by +1, while an index in between that was removed or kept its number ends
    // it.
    if (!diff.renumbered.empty() && diff.renumbered.back().by == by &&
        std::int64_t{diff.renumbered.back().last} + 1 == old_record.index) {
      diff.renumbered.back().last = old_record.index;
    } else {
      diff.renumbered.push_back({old_record.index, old_record.index, by});
    }
  }
  return diff;
}

std::string FormatChannelDiff(const ChannelDiff& diff) {
  std::string text;
  for (const ChannelRecord& record : diff.added) {
    text += "added " + std::to_string(record.frequency) + " kHz: " + Fields(record) + "\n";
  }
  for (const ChannelRecord& record : diff.removed) {
    text += "removed " + std::to_string(record.frequency) + " kHz: " + Fields(record) + "\n";
  }
  for (const ChannelDiff::Changed& change : diff.changed) {
    // Never stays empty: a changed pair shares its frequency, so its rate or its constellation
    // differs.
    std::string what;
    if (change.before.symbol_rate != change.after.symbol_rate) {
      what += std::to_string(change.before.symbol_rate) + " -> " +
              std::to_string(change.after.symbol_rate) + " kS/s";
    }
    if (change.before.constellation_code != change.after.constellation_code) {
      what += (what.empty() ? "" : ", ") + ConstellationText(change.before.constellation_code) +
              " -> " + ConstellationText(change.after.constellation_code);
    }
    // This is the old record number; a new one shows in the renumbered lines below.
    text += "changed " + std::to_string(change.before.frequency) + " kHz (record " +
            std::to_string(change.before.index) + "): " + what + "\n";
  }
  for (const ChannelDiff::Renumbered& run : diff.renumbered) {
    text += run.first == run.last
                ? "record " + std::to_string(run.first)
                : "records " + std::to_string(run.first) + "-" + std::to_string(run.last);
    text += " renumbered " + Signed(run.by) + "\n";
  }
  if (diff.reordered) {
    // Picks the wording alone: "same channels" would be untrue beside another difference.
    bool only = diff.added.empty() && diff.removed.empty() && diff.changed.empty() &&
                diff.renumbered.empty();
    text += only ? "same channels, in another order\n" : "channels in another order\n";
  }
  return text;
}

std::string ChannelDiffAsJson(const ChannelDiff& diff) {
  Json json;
  json["same"] = diff.same();
  // Set before the loop, so that the key is there with an empty list when nothing was added; the
  // other lists do the same.
  json["added"] = Json::array();
  for (const ChannelRecord& record : diff.added) {
    json["added"].push_back({{"frequency_khz", record.frequency}, {"after", RecordJson(record)}});
  }
  json["removed"] = Json::array();
  for (const ChannelRecord& record : diff.removed) {
    json["removed"].push_back(
        {{"frequency_khz", record.frequency}, {"before", RecordJson(record)}});
  }
  json["changed"] = Json::array();
  for (const ChannelDiff::Changed& change : diff.changed) {
    // Either record's frequency would do, as pairs form only on equal ones.
    json["changed"].push_back({{"frequency_khz", change.before.frequency},
                               {"before", RecordJson(change.before)},
                               {"after", RecordJson(change.after)}});
  }
  json["renumbered"] = Json::array();
  for (const ChannelDiff::Renumbered& run : diff.renumbered) {
    json["renumbered"].push_back({{"first", run.first}, {"last", run.last}, {"by", run.by}});
  }
  json["reordered"] = diff.reordered;
  return JsonText(json);
}

}  // namespace chantab::analysis
