/*
 * Compares two decoded channel tables and writes the differences as text or JSON. DiffTables pairs
 * old records with new ones in passes from the strictest match to the loosest, each pass taking
 * its records out of the lists that the next one sees, so the order of the passes decides the
 * result. It then finds which pairs moved and sorts the changes into the order of the old table.
 * DiffTableBytes decodes two files, runs DiffTables and adds the first offset where bytes outside
 * the decoded fields differ. FormatDiff and DiffAsJson only read the finished TableDiff, and both
 * use the numeric values of RecordChange::Kind as array indexes.
 */
#include "analysis/diff.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "analysis/json.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "driver/compile_in_memory.h"
#include "listing/listing_line.h"
#include "table/constellation.h"
#include "table/format.h"

namespace chantab::analysis {
namespace {

using Kind = RecordChange::Kind;

// The record index as the listing shows it: "0101", "-0005".
std::string IndexText(const table::ChannelRecord& record) {
  // The index is what stands between this prefix and the first comma. In "Record: 0101," the comma
  // is at 12 and the prefix takes 8, which leaves the 4 characters "0101".
  constexpr std::size_t kPrefix = std::string_view("Record: ").size();
  std::string listing = listing::ListingLine(record);
  return listing.substr(kPrefix, listing.find(',') - kPrefix);
}

std::string FrequencyText(std::int32_t frequency) {
  return std::to_string(frequency) + " kHz";
}
std::string SymbolRateText(std::int32_t symbol_rate) {
  return std::to_string(symbol_rate) + " kS/s";
}
std::string ConstellationText(std::uint8_t code) {
  std::int32_t size = table::ConstellationSize(code);
  // A size of 0 stands for a code without a known size, so the code itself is shown and two such
  // codes can still be told apart.
  return size == 0 ? "constellation code " + std::to_string(code) : std::to_string(size) + "-QAM";
}

std::string Fields(const table::ChannelRecord& record) {
  return FrequencyText(record.frequency) + ", " + SymbolRateText(record.symbol_rate) + ", " +
         ConstellationText(record.constellation_code);
}

// "16-QAM -> 64-QAM" for each field that differs, joined by ", ".
std::string FieldChanges(const table::ChannelRecord& before, const table::ChannelRecord& after) {
  std::vector<std::string> changes;
  if (before.frequency != after.frequency) {
    changes.push_back(FrequencyText(before.frequency) + " -> " + FrequencyText(after.frequency));
  }
  if (before.symbol_rate != after.symbol_rate) {
    changes.push_back(SymbolRateText(before.symbol_rate) + " -> " +
                      SymbolRateText(after.symbol_rate));
  }
  if (before.constellation_code != after.constellation_code) {
    changes.push_back(ConstellationText(before.constellation_code) + " -> " +
                      ConstellationText(after.constellation_code));
  }
  std::string text;
  for (const std::string& change : changes) {
    text += (text.empty() ? "" : ", ") + change;
  }
  return text;
}

Json RecordOrNull(const std::optional<table::ChannelRecord>& record) {
  return record ? RecordJson(*record) : Json(nullptr);
}

// Position 0 is a real position: the test is for presence, not value, so the first record gives 0
// and not null.
Json PositionOrNull(const std::optional<std::size_t>& position) {
  return position ? Json(*position) : Json(nullptr);
}

// Each byte of `file` that no field shows, by file offset: where the file
// differs from the encoding of its own name and records, and each byte after
// the last whole record.
std::vector<std::pair<std::size_t, char>> OtherBytes(std::string_view file,
                                                     const table::DecodedTable& decoded) {
  // The blocks must be joined in the order they have in the file, since the comparison below goes
  // offset by offset.
  std::string encoded = table::EncodeHeaderBlockA() + table::EncodeHeaderBlockB(decoded.name);
  for (const table::ChannelRecord& record : decoded.records) {
    table::RecordBytes bytes = table::EncodeRecord(record);
    encoded.append(bytes.data(), bytes.size());
  }
  std::vector<std::pair<std::size_t, char>> other;
  for (std::size_t offset = 0; offset < file.size(); ++offset) {
    // The size test comes first because the file can be longer than its encoding: with 200 bytes
    // encoded and 210 in the file, offsets 200 to 209 are all reported.
    if (offset >= encoded.size() || file[offset] != encoded[offset]) {
      other.emplace_back(offset, file[offset]);
    }
  }
  return other;
}

// Marks the fewest of `pairs` (old position, new position; sorted by the old)
// as moved so that the rest keep their order: all but a longest increasing
// run of new positions.
std::vector<bool> Moved(const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
  // The entries are indexes into `pairs`, and their new positions rise from one to the next, which
  // is what lets lower_bound search them. For the new positions 2, 0, 1, `tails` goes from {0} to
  // {1} to {1, 2}; the walk back from pair 2 reaches pair 1, so only pair 0 is marked as moved.
  std::vector<std::size_t> tails;  // tails[n]: the pair ending the best run of n + 1
  std::vector<std::optional<std::size_t>> previous(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Finds the first run whose last position is not below this one. An equal position replaces
    // that end and does not lengthen the run, so a run never holds the same new position twice.
    auto place = std::lower_bound(
        tails.begin(), tails.end(), pairs[i].second,
        [&](std::size_t k, std::size_t position) { return pairs[k].second < position; });
    // Must be read before `tails` changes; it links this pair to the end of the run that is one
    // shorter.
    if (place != tails.begin()) {
      previous[i] = *(place - 1);
    }
    if (place == tails.end()) {
      tails.push_back(i);
    } else {
      *place = i;
    }
  }
  std::vector<bool> moved(pairs.size(), true);
  // Only the end of the longest run is in `tails` for certain, as other entries may have been
  // replaced by later pairs. The run itself is therefore followed through `previous`.
  for (std::optional<std::size_t> k = tails.empty() ? std::nullopt : std::optional(tails.back()); k;
       k = previous[*k]) {
    moved[*k] = false;
  }
  return moved;
}

using Pair = std::pair<std::size_t, std::size_t>;  // old and new position

// Every field, so that equal records have equal keys.
using RecordKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::uint8_t>;
RecordKey KeyOf(const table::ChannelRecord& record) {
  return {record.index, record.frequency, record.symbol_rate, record.constellation_code};
}

// Beyond this many pairs of equal records to choose from, equal records are
// paired first to first instead: tables of thousands of one record.
constexpr std::size_t kMaxEqualPairs = std::size_t{1} << 22;

// As many pairs of equal records as keep their order: a longest common
// subsequence, taken as a longest increasing run of new positions over every
// pair of equal records, each old record's partners from the last so that a
// run takes at most one of them.
std::vector<Pair> EqualInOrder(const std::vector<table::ChannelRecord>& before,
                               const std::vector<table::ChannelRecord>& after) {
  std::vector<Pair> pairs;
  std::size_t front = 0;
  while (front < before.size() && front < after.size() && before[front] == after[front]) {
    pairs.emplace_back(front, front);
    ++front;
  }
  std::size_t back = 0;
  // Subtracting `front` keeps the two ends from overlapping. For A, A against A, the front takes
  // the only new record and the back takes none, so no record is paired twice.
  while (back < before.size() - front && back < after.size() - front &&
         before[before.size() - 1 - back] == after[after.size() - 1 - back]) {
    ++back;
  }
  std::map<RecordKey, std::vector<std::size_t>> new_at;
  for (std::size_t k = front; k < after.size() - back; ++k) {
    new_at[KeyOf(after[k])].push_back(k);
  }
  // Counted before any pair is stored, since the number is a product: 2048 equal records on each
  // side give 4194304 pairs, just within the limit, and one more on either side goes over it.
  std::size_t count = 0;
  for (std::size_t k = front; k < before.size() - back; ++k) {
    if (auto found = new_at.find(KeyOf(before[k])); found != new_at.end()) {
      count += found->second.size();
    }
  }
  if (count <= kMaxEqualPairs) {
    std::vector<Pair> candidates;
    for (std::size_t k = front; k < before.size() - back; ++k) {
      if (auto found = new_at.find(KeyOf(before[k])); found != new_at.end()) {
        // Going backwards gives old record 4 with partners 7 and 9 the pairs (4, 9), (4, 7). The
        // positions fall, so a rising run can hold only one of them.
        for (auto at = found->second.rbegin(); at != found->second.rend(); ++at) {
          candidates.emplace_back(k, *at);
        }
      }
    }
    std::vector<bool> out_of_run = Moved(candidates);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (!out_of_run[i]) {
        pairs.push_back(candidates[i]);
      }
    }
  } else {
    // How many of each key's new positions are used up. These pairs may cross: A, B against B, A
    // pairs both records, and DiffTables finds later which of them moved.
    std::map<RecordKey, std::size_t> taken;
    for (std::size_t k = front; k < before.size() - back; ++k) {
      if (auto found = new_at.find(KeyOf(before[k])); found != new_at.end()) {
        std::size_t& next = taken[found->first];
        if (next < found->second.size()) {
          pairs.emplace_back(k, found->second[next++]);
        }
      }
    }
  }
  for (std::size_t k = back; k > 0; --k) {
    pairs.emplace_back(before.size() - k, after.size() - k);
  }
  return pairs;
}

// Pairs, first to first, the records of `olds` and `news` (positions in the
// old and the new table) that have the same key(position, in_new), and takes
// them out of both.
template <typename KeyFunction>
void PairAlike(std::vector<std::size_t>& olds, std::vector<std::size_t>& news,
               const KeyFunction& key, std::vector<Pair>& pairs) {
  using Key = std::invoke_result_t<KeyFunction, std::size_t, bool>;
  std::map<Key, std::deque<std::size_t>> new_by_key;
  // Positions are queued in the order of `news`, so repeated keys pair in file order: olds {1, 4}
  // and news {2, 3} with one key give (1, 2) and (4, 3).
  for (std::size_t k : news) {
    new_by_key[key(k, true)].push_back(k);
  }
  std::set<std::size_t> taken;
  // The predicate does the pairing as well as the test. An old record stays in `olds`, still in
  // order, when its key has no new record left.
  std::erase_if(olds, [&](std::size_t k) {
    auto found = new_by_key.find(key(k, false));
    if (found == new_by_key.end() || found->second.empty()) {
      return false;
    }
    pairs.emplace_back(k, found->second.front());
    taken.insert(found->second.front());
    found->second.pop_front();
    return true;
  });
  std::erase_if(news, [&](std::size_t k) { return taken.contains(k); });
}

}  // namespace

TableDiff DiffTables(const table::DecodedTable& before, const table::DecodedTable& after) {
  TableDiff diff;
  if (before.name != after.name) {
    diff.name = {before.name, after.name};
  }
  const std::vector<table::ChannelRecord>& old_records = before.records;
  const std::vector<table::ChannelRecord>& new_records = after.records;

  std::map<std::int32_t, std::size_t> old_count;
  std::map<std::int32_t, std::size_t> new_count;
  for (const table::ChannelRecord& record : old_records) {
    ++old_count[record.index];
  }
  for (const table::ChannelRecord& record : new_records) {
    ++new_count[record.index];
  }

  // Equal records in their order, then equal records elsewhere, which moved.
  std::vector<Pair> pairs = EqualInOrder(old_records, new_records);
  // Taken before the next pass adds pairs, so they hold only what EqualInOrder matched. Each side
  // is sorted by itself because the binary searches need it and crossing pairs can leave the new
  // positions unsorted.
  std::vector<std::size_t> old_anchors;
  std::vector<std::size_t> new_anchors;
  for (const Pair& pair : pairs) {
    old_anchors.push_back(pair.first);
    new_anchors.push_back(pair.second);
  }
  std::sort(old_anchors.begin(), old_anchors.end());
  std::sort(new_anchors.begin(), new_anchors.end());
  std::vector<std::size_t> olds;
  std::vector<std::size_t> news;
  for (std::size_t k = 0; k < old_records.size(); ++k) {
    if (!std::binary_search(old_anchors.begin(), old_anchors.end(), k)) {
      olds.push_back(k);
    }
  }
  for (std::size_t k = 0; k < new_records.size(); ++k) {
    if (!std::binary_search(new_anchors.begin(), new_anchors.end(), k)) {
      news.push_back(k);
    }
  }
  auto record = [&](std::size_t k, bool in_new) -> const table::ChannelRecord& {
    return in_new ? new_records[k] : old_records[k];
  };
  PairAlike(
      olds, news, [&](std::size_t k, bool in_new) { return KeyOf(record(k, in_new)); }, pairs);

  // A changed record pairs only with one of its own index: first one that
  // stands between the same equal records, then any, in file order.
  const std::size_t equal_pairs = pairs.size();
  PairAlike(
      olds, news,
      [&](std::size_t k, bool in_new) {
        const std::vector<std::size_t>& anchors = in_new ? new_anchors : old_anchors;
        // The number of anchors before k, which names the gap that k stands in. With old anchors
        // {0, 3} and new anchors {0, 4}, old record 2 and new record 3 are both in gap 1 and pair
        // if their indexes agree.
        auto gap = std::lower_bound(anchors.begin(), anchors.end(), k) - anchors.begin();
        return std::pair(record(k, in_new).index, gap);
      },
      pairs);
  PairAlike(
      olds, news, [&](std::size_t k, bool in_new) { return record(k, in_new).index; }, pairs);
  for (std::size_t i = equal_pairs; i < pairs.size(); ++i) {
    std::int32_t index = old_records[pairs[i].first].index;
    // An index that occurs once in each table leaves no choice of partner; a repeated one means
    // that position decided.
    diff.by_position = diff.by_position || old_count[index] > 1 || new_count[index] > 1;
  }
  // A record whose index alone changed is renumbered.
  PairAlike(
      olds, news,
      [&](std::size_t k, bool in_new) {
        const table::ChannelRecord& r = record(k, in_new);
        return std::tuple(r.frequency, r.symbol_rate, r.constellation_code);
      },
      pairs);

  // partner[k]: the old record that new record k is matched with.
  std::vector<std::optional<std::size_t>> partner(new_records.size());
  std::vector<bool> matched(old_records.size(), false);
  for (const Pair& pair : pairs) {
    partner[pair.second] = pair.first;
    matched[pair.first] = true;
  }

  // The passes appended their pairs one after another, and Moved needs them sorted by old
  // position.
  std::sort(pairs.begin(), pairs.end());
  std::vector<bool> moved_pair = Moved(pairs);
  std::vector<bool> moved(new_records.size(), false);  // by new position
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    moved[pairs[i].second] = moved_pair[i];
  }

  // Sorted by the old table's order; an added record follows the old record
  // matched with the new record before it.
  using Key = std::tuple<std::int64_t, int, std::size_t>;
  std::vector<std::pair<Key, RecordChange>> keyed;
  for (std::size_t k = 0; k < old_records.size(); ++k) {
    if (!matched[k]) {
      keyed.push_back({{static_cast<std::int64_t>(k), 0, 0},
                       {Kind::kRemoved, old_records[k], std::nullopt, k, std::nullopt}});
    }
  }
  // Signed, so that records added before any matched one get -1 and sort ahead of old record 0.
  std::int64_t anchor = -1;
  for (std::size_t k = 0; k < new_records.size(); ++k) {
    if (!partner[k]) {
      keyed.push_back(
          {{anchor, 1, k}, {Kind::kAdded, std::nullopt, new_records[k], std::nullopt, k}});
      continue;
    }
    std::size_t old = *partner[k];
    // Set for unchanged records too, though they are not listed; otherwise a record added after
    // one would be placed too early.
    anchor = static_cast<std::int64_t>(old);
    bool changed = !(old_records[old] == new_records[k]);
    if (changed || moved[k]) {
      keyed.push_back({{anchor, 0, 0},
                       {changed ? Kind::kChanged : Kind::kMoved, old_records[old], new_records[k],
                        old, k, moved[k]}});
    }
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, change] : keyed) {
    diff.changes.push_back(change);
  }
  return diff;
}

TableDiff DiffTableBytes(std::string_view before, std::string_view after) {
  table::DecodedTable old_table = table::DecodeTable(before);
  table::DecodedTable new_table = table::DecodeTable(after);
  TableDiff diff = DiffTables(old_table, new_table);
  std::vector<std::pair<std::size_t, char>> old_other = OtherBytes(before, old_table);
  std::vector<std::pair<std::size_t, char>> new_other = OtherBytes(after, new_table);
  // Both lists rise by offset, so the first entry that differs holds the lowest offset. If one
  // file has such a byte at 40 and the other first at 52, the result is 40; if one list is merely
  // longer, it is the offset of its first extra entry.
  auto [old_end, new_end] =
      std::mismatch(old_other.begin(), old_other.end(), new_other.begin(), new_other.end());
  if (old_end != old_other.end() && new_end != new_other.end()) {
    diff.other_bytes = std::min(old_end->first, new_end->first);
  } else if (old_end != old_other.end()) {
    diff.other_bytes = old_end->first;
  } else if (new_end != new_other.end()) {
    diff.other_bytes = new_end->first;
  }
  return diff;
}

std::string FormatDiff(const TableDiff& diff) {
  if (diff.same()) {
    return {};
  }
  std::string text;
  if (diff.name) {
    text += "name: " + InQuotes((*diff.name)[0]) + " -> " + InQuotes((*diff.name)[1]) + "\n";
  }
  if (diff.other_bytes) {
    text += "bytes that no field shows differ, first at file offset " +
            std::to_string(*diff.other_bytes) + "\n";
  }
  // Indexed by Kind, so the size must grow with the enum.
  std::array<std::size_t, 4> counts{};
  std::size_t moved = 0;
  for (const RecordChange& change : diff.changes) {
    ++counts[static_cast<std::size_t>(change.kind)];
    // Counts changed records that moved as well as those that only moved, so one record can appear
    // in both the "changed" and the "moved" totals.
    moved += change.moved ? 1U : 0U;
    // Built whenever both positions exist but used only for a move. Positions count from 0, as in
    // "moved: position 3 -> 7".
    std::string move = change.old_position && change.new_position
                           ? "moved: position " + std::to_string(*change.old_position) + " -> " +
                                 std::to_string(*change.new_position)
                           : std::string();
    switch (change.kind) {
      case Kind::kRemoved:
        text += "record " + IndexText(*change.before) + " removed: " + Fields(*change.before);
        break;
      case Kind::kAdded:
        text += "record " + IndexText(*change.after) + " added: " + Fields(*change.after);
        break;
      case Kind::kChanged: {
        text += "record " + IndexText(*change.before);
        if (change.before->index != change.after->index) {
          text += " -> " + IndexText(*change.after);
        }
        std::string fields = FieldChanges(*change.before, *change.after);
        // Without field changes the line ends after the two indexes, as in "record 0101 -> 0102".
        text += fields.empty() ? std::string() : ": " + fields;
        text += change.moved ? "; " + move : std::string();
        break;
      }
      case Kind::kMoved:
        text += "record " + IndexText(*change.before) + " " + move;
        break;
    }
    text += "\n";
  }
  text += Plural(counts[static_cast<std::size_t>(Kind::kChanged)], "record") + " changed, " +
          std::to_string(counts[static_cast<std::size_t>(Kind::kAdded)]) + " added, " +
          std::to_string(counts[static_cast<std::size_t>(Kind::kRemoved)]) + " removed" +
          (moved > 0 ? ", " + std::to_string(moved) + " moved" : std::string()) +
          (diff.by_position ? "; repeated record indexes matched by position\n" : "\n");
  return text;
}

std::string DiffAsJson(const TableDiff& diff) {
  // The order must follow the enumerators of RecordChange::Kind; a new kind placed between them
  // would shift the names.
  static constexpr std::array<std::string_view, 4> kKinds = {"removed", "changed", "added",
                                                             "moved"};
  Json json;
  json["same"] = diff.same();
  // Set first so that the key is present even when the names are equal.
  json["name"] = nullptr;
  if (diff.name) {
    PutName(json["name"], "old", (*diff.name)[0]);
    PutName(json["name"], "new", (*diff.name)[1]);
  }
  if (diff.other_bytes) {
    json["other_bytes_offset"] = *diff.other_bytes;
  }
  // Makes "changes" an empty array, not a missing key, when no record differs.
  json["changes"] = Json::array();
  for (const RecordChange& change : diff.changes) {
    Json entry;
    entry["change"] = kKinds[static_cast<std::size_t>(change.kind)];
    entry["old"] = RecordOrNull(change.before);
    entry["new"] = RecordOrNull(change.after);
    entry["old_position"] = PositionOrNull(change.old_position);
    entry["new_position"] = PositionOrNull(change.new_position);
    // An entry whose change is "moved" already says so; the flag is only for a changed record.
    if (change.kind == Kind::kChanged && change.moved) {
      entry["moved"] = true;
    }
    json["changes"].push_back(std::move(entry));
  }
  return JsonText(json);
}

}  // namespace chantab::analysis
