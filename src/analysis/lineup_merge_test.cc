// import --into and diff --channels on the real line-ups of Debian's
// dtv-scan-tables: each line-up, kept by a maintainer (comments, a block
// numbered from 100), gets a simulated later scan (channels gone, new ones,
// another constellation, another symbol rate, another order) merged into
// it. Built into the line-up checks' program, whose main skips (77)
// without the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/channel_diff.h"
#include "analysis/import.h"
#include "analysis/merge.h"
#include "analysis/real_lineups.h"
#include "driver/compile_in_memory.h"
#include "table/constellation.h"
#include "table/decoder.h"

namespace chantab::analysis {
namespace {

using table::ChannelRecord;

// A failed compile is a non-fatal failure and gives an empty vector, so a caller that needs at
// least one record must assert that itself.
std::vector<ChannelRecord> Records(std::string_view description) {
  Compiled compiled = CompileInMemory(description);
  if (compiled.status != 0 || !compiled.table) {
    ADD_FAILURE() << "chantab ends with " << compiled.status << " on:\n" << description;
    return {};
  }
  return table::DecodeTable(*compiled.table).records;
}

// Splits at LF only. Empty lines are kept and a last line without LF counts, but a final LF opens
// no further line: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos;
       start = end + 1, end = text.find('\n', start)) {
    lines.emplace_back(text.substr(start, end - start));
  }
  if (start < text.size()) {
    lines.emplace_back(text.substr(start));
  }
  return lines;
}

// Goes by the first column alone, so an indented number does not count as a channel line.
bool IsChannelLine(const std::string& line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// The imported line-up as a maintainer keeps it: a comment of their own
// under the name, one on every third channel, and from the middle channel
// on a block numbered from 100.
struct Kept {
  std::string text;
  std::vector<std::string> comments;
};
Kept AsMaintained(const std::string& imported) {
  Kept kept;
  std::vector<std::string> lines = Lines(imported);
  // Counted before the loop, because the middle channel is known only from the total.
  auto channels =
      static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), IsChannelLine));
  std::size_t channel = 0;
  for (const std::string& line : lines) {
    std::string written = line;
    if (IsChannelLine(line)) {
      // Of 5 channels, channel 2 gets index 100 and the ones after it count on from there. With a
      // single channel, 1 / 2 is 0 and that channel gets it.
      if (channel == channels / 2) {
        // The importer writes an index only off the count; the block's first line gets 100.
        auto commas = std::count(written.begin(), written.end(), ',');
        // Three commas mean that the line already has four values, the last being its index. It is
        // cut off so that 100 replaces it rather than becoming a fifth number.
        written = commas == 3 ? written.substr(0, written.rfind(',')) : written;
        written += ", 100";
      }
      // Channels 1, 4, 7 and so on. This must follow the index step: a number appended after the
      // comment would be part of the comment.
      if (channel % 3 == 1) {
        kept.comments.push_back("; kept by hand " + std::to_string(channel));
        written += "  " + kept.comments.back();
      }
      ++channel;
    }
    kept.text += written + "\n";
    if (line.starts_with("NAME")) {
      kept.comments.push_back("; the maintainer's own words");
      kept.text += kept.comments.back() + "\n";
    }
  }
  return kept;
}

// The scan's text together with what was done to get it, from which the test works out the merge
// it expects. No frequency is in more than one of `gone`, `changed` and `added`.
struct Scan {
  std::string text;  // one-line entries
  std::set<std::int32_t> gone;
  std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> changed;  // kHz: rate, size
  std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> added;
};

// Takes kHz and kS/s and appends three zeros to each for the scan's Hz and symbols per second:
// 346000, 6900, 64 becomes "C 346000000 6900000 NONE QAM64".
std::string Entry(std::int32_t frequency, std::int32_t rate, std::int32_t size) {
  return "C " + std::to_string(frequency) + "000 " + std::to_string(rate) + "000 NONE QAM" +
         std::to_string(size) + "\n";
}

// A later scan of `records`: a few channels gone, some re-modulated or at
// another rate, new ones between and above, all in another order. Channels
// on a repeated frequency stay as they are: which of them is which is the
// maintainer's to say.
Scan LaterScan(const std::vector<ChannelRecord>& records, std::mt19937& rng) {
  Scan scan;
  std::map<std::int32_t, int> count;
  for (const ChannelRecord& record : records) {
    ++count[record.frequency];
  }
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  std::vector<std::string> entries;
  std::set<std::int32_t> touched;
  // One draw for each kind of change: k = 0 removes, 1 changes the constellation, 2 the symbol
  // rate. A draw that hits a repeated or already touched frequency is skipped, not drawn again, so
  // a small line-up may see fewer changes.
  for (int k = 0; k < 3; ++k) {
    const ChannelRecord& record = records[pick(records.size())];
    if (count[record.frequency] > 1 || !touched.insert(record.frequency).second) {
      continue;
    }
    switch (k) {
      case 0:
        scan.gone.insert(record.frequency);
        break;
      case 1: {
        // The new size differs from the old in every case: 256 becomes 64, and anything else
        // becomes 256.
        std::int32_t size = table::ConstellationSize(record.constellation_code) == 256 ? 64 : 256;
        scan.changed[record.frequency] = {record.symbol_rate, size};
        break;
      }
      case 2:
        scan.changed[record.frequency] = {record.symbol_rate == 6875 ? 6900 : 6875,
                                          table::ConstellationSize(record.constellation_code)};
        break;
    }
  }
  for (const ChannelRecord& record : records) {
    if (scan.gone.count(record.frequency) > 0) {
      continue;
    }
    auto changed = scan.changed.find(record.frequency);
    entries.push_back(changed != scan.changed.end()
                          ? Entry(record.frequency, changed->second.first, changed->second.second)
                          : Entry(record.frequency, record.symbol_rate,
                                  table::ConstellationSize(record.constellation_code)));
  }
  std::int32_t highest = 0;
  for (const ChannelRecord& record : records) {
    highest = std::max(highest, record.frequency);
  }
  // One channel 3 MHz above a random existing one, and one 8 MHz above the highest, which is
  // therefore free in every line-up.
  std::vector<std::int32_t> fresh = {records[pick(records.size())].frequency + 3000,
                                     highest + 8000};
  for (std::int32_t frequency : fresh) {
    // `count` still holds the frequencies of the gone channels, so a channel that was removed
    // cannot come back here as a new one.
    if (count.count(frequency) == 0 && scan.added.count(frequency) == 0) {
      scan.added[frequency] = {6900, 256};
      entries.push_back(Entry(frequency, 6900, 256));
    }
  }
  std::shuffle(entries.begin(), entries.end(), rng);
  for (const std::string& entry : entries) {
    scan.text += entry;
  }
  return scan;
}

// Compares the constellation by size, since a record holds its code and the scan its size. The
// index is left out because the merge chooses it for a new channel.
bool SameChannel(const ChannelRecord& a, std::int32_t frequency, std::int32_t rate,
                 std::int32_t size) {
  return a.frequency == frequency && a.symbol_rate == rate &&
         table::ConstellationSize(a.constellation_code) == size;
}

TEST(RealLineupsMergeTest, KeepIndexesAndCommentsAndChangeOnlyTheChangedRecords) {
  // Fatal, so that a missing or differing set of line-ups cannot pass by checking less.
  ASSERT_EQ(RealLineups().size(), 118u);
  std::mt19937 rng(20261218);
  std::size_t merged = 0;
  std::size_t added = 0;
  std::size_t changed = 0;
  std::size_t gone = 0;
  std::size_t out_of_place = 0;
  for (const RealLineup& lineup : RealLineups()) {
    SCOPED_TRACE(lineup.path);
    Kept kept = AsMaintained(lineup.text);
    std::vector<ChannelRecord> before = Records(kept.text);
    // LaterScan draws from these records and needs at least one.
    ASSERT_FALSE(before.empty());
    Scan later = LaterScan(before, rng);
    ScanTable scan = ReadScanTable("later.conf", later.text);
    // A scan entry the reader warned about might not reach the merge, and the expectations below
    // count on all of them.
    ASSERT_TRUE(scan.warnings.empty()) << scan.warnings.front();
    // Includes the indexes of channels that the scan lacks: even when those are dropped, a new
    // channel must not take over their index.
    std::set<std::int32_t> old_indexes;
    for (const ChannelRecord& record : before) {
      old_indexes.insert(record.index);
    }
    // Both runs start from the same kept text and the same scan, so they differ only in how
    // missing channels are treated.
    for (bool drop : {false, true}) {
      SCOPED_TRACE(drop ? "--drop-missing" : "missing kept");
      MergeResult result = MergeScans(kept.text, {scan}, MergeOptions{drop});
      ASSERT_TRUE(result.text) << result.refusal;
      ++merged;
      // What the table must hold, apart from the new channels: every old
      // record in its order with its index, the changed ones changed.
      std::vector<ChannelRecord> expected;
      // A copy, since `before` is needed unchanged for the second run.
      for (ChannelRecord record : before) {
        // MergeScans may keep a missing channel when its removal would renumber another. This
        // expectation leaves no room for that: on these line-ups each removal has to succeed.
        if (drop && later.gone.count(record.frequency) > 0) {
          continue;
        }
        if (auto change = later.changed.find(record.frequency); change != later.changed.end()) {
          record.symbol_rate = change->second.first;
          // The optional has a value here: the size is 64, 256 or one decoded from an existing
          // record.
          record.constellation_code = *table::ConstellationCode(change->second.second);
        }
        expected.push_back(record);
      }
      std::vector<ChannelRecord> after = Records(*result.text);
      std::vector<ChannelRecord> old_channels;
      std::set<std::int32_t> new_indexes;
      // New frequencies are absent from `before`, so the frequency alone tells new records from
      // old ones. The old ones are collected in table order, which lets the comparison below check
      // order and indexes as well.
      for (const ChannelRecord& record : after) {
        auto fresh = later.added.find(record.frequency);
        if (fresh == later.added.end()) {
          old_channels.push_back(record);
          continue;
        }
        EXPECT_TRUE(SameChannel(record, fresh->first, fresh->second.first, fresh->second.second));
        EXPECT_EQ(old_indexes.count(record.index), 0u) << "new channel on a used index";
        EXPECT_TRUE(new_indexes.insert(record.index).second) << "two new channels on one index";
      }
      EXPECT_EQ(old_channels, expected);
      // With the old channels already compared, the total shows whether a new channel was left out
      // or written twice.
      EXPECT_EQ(after.size(), expected.size() + later.added.size());
      // Holds for dropped channels too: MergeScans turns the comment of a removed line into a
      // comment line of its own.
      for (const std::string& comment : kept.comments) {
        EXPECT_NE(result.text->find(comment), std::string::npos) << comment;
      }
      // Each missing channel that is kept carries one note. The file name in it is the one given
      // to ReadScanTable above.
      std::size_t notes = 0;
      for (std::size_t at = result.text->find("missing from later.conf"); at != std::string::npos;
           at = result.text->find("missing from later.conf", at + 1)) {
        ++notes;
      }
      EXPECT_EQ(notes, drop ? 0 : later.gone.size());
      std::size_t news = 0;
      for (std::size_t at = result.text->find("new in later.conf"); at != std::string::npos;
           at = result.text->find("new in later.conf", at + 1)) {
        ++news;
      }
      EXPECT_EQ(news, later.added.size());
      // Merging the same scan again must give the same bytes: the added channels now pair with
      // their own lines, and a note already present is not added twice.
      MergeResult again = MergeScans(*result.text, {scan}, MergeOptions{drop});
      ASSERT_TRUE(again.text) << again.refusal;
      EXPECT_EQ(*again.text, *result.text) << "a second merge changes the file";
      for (const MergeEvent& event : result.events) {
        out_of_place += event.text.find("after a later channel") != std::string::npos ? 1u : 0u;
      }
      // Both runs share one scan, so its figures are summed once, while `merged` and
      // `out_of_place` count both runs.
      if (!drop) {
        added += later.added.size();
        changed += later.changed.size();
        gone += later.gone.size();
      }
    }
  }
  std::cout << merged << " merges; " << added << " channels added (" << out_of_place
            << " placements past their frequency, both runs), " << changed << " changed, " << gone
            << " gone\n";
}

// Each channel line with its index written, then the lines shuffled: the
// same channels, in another order.
TEST(RealLineupsMergeTest, ShuffledLinesAreTheSameChannelsReordered) {
  std::mt19937 rng(20261219);
  std::size_t shuffled = 0;
  std::size_t several = 0;  // line-ups of two channels or more
  for (const RealLineup& lineup : RealLineups()) {
    SCOPED_TRACE(lineup.path);
    std::vector<ChannelRecord> records = Records(lineup.text);
    several += records.size() > 1 ? 1u : 0u;
    std::string head;
    std::vector<std::string> lines;
    // The other lines keep their order but move ahead of the channels, so that only channel lines
    // are shuffled.
    for (const std::string& line : Lines(lineup.text)) {
      if (!IsChannelLine(line)) {
        head += line + "\n";
      }
    }
    // From 300 on, past every constellation size, so that a line can set each.
    std::int32_t index = 300;
    // Rebuilt from the records rather than taken from the text, because a line may leave out
    // values that carry over from the line before. With all four written, a line gives the same
    // record wherever it stands.
    for (const ChannelRecord& record : records) {
      lines.push_back(std::to_string(record.frequency) + ", " + std::to_string(record.symbol_rate) +
                      ", " + std::to_string(table::ConstellationSize(record.constellation_code)) +
                      ", " + std::to_string(index++) + "\n");
    }
    std::string explicit_text = head;
    for (const std::string& line : lines) {
      explicit_text += line;
    }
    std::vector<std::string> order = lines;
    // A shuffle can return the order it was given, so it is repeated until the order differs. This
    // ends because the indexes make the lines distinct; the size check keeps a single line from
    // looping forever.
    while (order == lines && lines.size() > 1) {
      std::shuffle(order.begin(), order.end(), rng);
    }
    // Reached with fewer than two channels, where there is no other order to test.
    if (order == lines) {
      continue;
    }
    std::string shuffled_text = head;
    for (const std::string& line : order) {
      shuffled_text += line;
    }
    ++shuffled;
    ChannelDiff diff = DiffChannels(Records(explicit_text), Records(shuffled_text));
    EXPECT_EQ(FormatChannelDiff(diff), "same channels, in another order\n");
    // The counterpart: a line-up compared with itself must report nothing, so the message above
    // comes from the order alone.
    EXPECT_EQ(FormatChannelDiff(DiffChannels(Records(explicit_text), Records(explicit_text))), "");
  }
  // Shows that each line-up with at least two channels was really compared and none was skipped on
  // the way.
  EXPECT_EQ(shuffled, several);
  std::cout << shuffled << " line-ups shuffled\n";
}

}  // namespace
}  // namespace chantab::analysis
