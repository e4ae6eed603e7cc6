/*
 * Merges small line-ups with small scans and compares the whole resulting text, so that a lost
 * comment, a moved line or a renumbered neighbour shows. Scans parses each case's entries; one
 * test then merges them twice, checking the first result against the case and the second against
 * the first. Another test covers line-ups that must be refused. Scan entries give hertz and
 * symbols per second, line-ups kHz and kS/s.
 */
#include "analysis/merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/format.h"
#include "analysis/import.h"

namespace chantab::analysis {
namespace {

using ::testing::HasSubstr;

struct MergeCase {
  const char* what;
  std::string lineup;
  std::vector<std::string> scans;  // one-line entries, files scan1.conf, scan2.conf, ...
  bool drop_missing;
  std::string expected;  // before format's layout
  // Parts of the event texts, by frequency; their number must match too, so an empty list means
  // that nothing may be reported.
  std::vector<std::string> events;
};

std::vector<ScanTable> Scans(const std::vector<std::string>& texts) {
  std::vector<ScanTable> scans;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Counts from 1 because the expected comments, as in "; new in scan1.conf", repeat these
    // names.
    scans.push_back(ReadScanTable("scan" + std::to_string(i + 1) + ".conf", texts[i]));
  }
  return scans;
}

// A line without an index takes the one after the line before. So after index 15, 346000 carries
// 16 and 354000 carries 17, and the new channels get 18 and 19. Putting 338000 before 346000 would
// need a written 16, which no line can set; it goes after it, and 354000 gets its 17 written out.
// In the hexadecimal case $50910 is 330000, and only the 6900 beside it changes.
const MergeCase kCases[] = {
    {"a new constellation, and the next line keeps the one it carried",
     "NAME = T\n330000, 6900, 64  ; first\n338000  ; carried\n",
     {"C 330000000 6900000 NONE QAM256\nC 338000000 6900000 NONE QAM64\n"},
     false,
     "NAME = T\n330000, 6900, 256  ; first\n338000, 64  ; carried\n",
     {"changed 330000 kHz (record 0): 64-QAM -> 256-QAM"}},
    {"a new symbol rate replaces the token that sets it, hexadecimal ones kept",
     "NAME = T\n$50910, 6900, 64, 7\n338000, 6875\n",
     {"C 330000000 6875000 NONE QAM64\nC 338000000 6875000 NONE QAM64\n"},
     false,
     "NAME = T\n$50910, 6875, 64, 7\n338000, 6875\n",
     {"changed 330000 kHz (record 7): 6900 -> 6875 kS/s"}},
    {"a new channel where it fits, and the next line keeps its index",
     "NAME = T\n330000, 6900, 256\n346000\n",
     {"C 330000000 6900000 NONE QAM256\nC 338000000 6900000 NONE QAM256\n"
      "C 346000000 6900000 NONE QAM256\n"},
     false,
     "NAME = T\n330000, 6900, 256\n338000, 6900, 256, 2  ; new in scan1.conf\n346000, 1\n",
     {"added 338000 kHz as record 2 (6900 kS/s, 256-QAM)"}},
    {"below the lowest, and past an index that no line can set (16)",
     "NAME = T\n330000, 6900, 256, 15\n346000\n354000\n",
     {"C 114000000 6900000 NONE QAM64\nC 338000000 6900000 NONE QAM256\n"
      "C 330000000 6900000 NONE QAM256\nC 346000000 6900000 NONE QAM256\n"
      "C 354000000 6900000 NONE QAM256\n"},
     false,
     "NAME = T\n114000, 6900, 64, 18  ; new in scan1.conf\n330000, 6900, 256, 15\n346000\n"
     "338000, 6900, 256, 19  ; new in scan1.conf\n354000, 17\n",
     {"added 114000 kHz as record 18 (6900 kS/s, 64-QAM)",
      "added 338000 kHz as record 19 (6900 kS/s, 256-QAM), after a later channel"}},
    {"a missing channel kept with a note beside its comment",
     "NAME = T\n330000, 6900, 256, 5  ; five\n338000\n",
     {"C 338000000 6900000 NONE QAM256\n"},
     false,
     "NAME = T\n330000, 6900, 256, 5  ; five; missing from scan1.conf\n338000\n",
     {"missing 330000 kHz (record 5): kept"}},
    {"a missing channel dropped: its comment stays, the next line takes what it carried",
     "NAME = T\n330000, 6900, 256, 5  ; five\n338000\n",
     {"C 338000000 6900000 NONE QAM256\n"},
     true,
     "NAME = T\n; five\n338000, 6900, 256, 6\n",
     {"missing 330000 kHz (record 5): removed"}},
    {"a drop that would renumber the next record (to 16) is kept",
     "NAME = T\n330000, 6900, 256, 15\n338000\n",
     {"C 338000000 6900000 NONE QAM256\n"},
     true,
     "NAME = T\n330000, 6900, 256, 15  ; missing from scan1.conf\n338000\n",
     {"missing 330000 kHz (record 15): kept: without its line"}},
    {"CR LF line ends, no line end at the end",
     "NAME = T\r\n330000, 6900, 256\r\n346000, 6900, 256, 9",
     {"C 330000000 6900000 NONE QAM256\nC 346000000 6900000 NONE QAM256\n"
      "C 354000000 6900000 NONE QAM256\n"},
     false,
     "NAME = T\r\n330000, 6900, 256\r\n346000, 6900, 256, 9\r\n"
     "354000, 6900, 256, 10  ; new in scan1.conf",
     {"added 354000 kHz as record 10"}},
    {"a repeated frequency pairs with the channel of its own values",
     "NAME = T\n330000, 6900, 64\n330000, 6900, 256\n",
     {"C 330000000 6900000 NONE QAM256\nC 330000000 6900000 NONE QAM64\n"},
     false,
     "NAME = T\n330000, 6900, 64\n330000, 6900, 256\n",
     {}},
    {"a later scan's channel on an earlier scan's frequency is left out",
     "NAME = T\n330000, 6900, 256\n338000\n",
     {"C 330000000 6900000 NONE QAM256\n",
      "C 330000000 6875000 NONE QAM64\nC 346000000 6900000 NONE QAM256\n"},
     false,
     "NAME = T\n330000, 6900, 256\n338000  ; missing from scan1.conf, scan2.conf\n"
     "346000, 6900, 256, 2  ; new in scan2.conf\n",
     {"missing 338000 kHz (record 1): kept", "added 346000 kHz as record 2"}},
};

TEST(MergeScansTest, KeepsEveryOtherRecordAndChangesNothingTheSecondTime) {
  for (const MergeCase& test : kCases) {
    SCOPED_TRACE(test.what);
    std::vector<ScanTable> scans = Scans(test.scans);
    MergeResult result = MergeScans(test.lineup, scans, MergeOptions{test.drop_missing});
    // A refusal ends the test here, before the dereference below, and prints its reason.
    ASSERT_TRUE(result.text) << result.refusal;
    EXPECT_EQ(*result.text, FormatLayout(test.expected));
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(result.events.size(), test.events.size());
    for (std::size_t i = 0; i < test.events.size(); ++i) {
      EXPECT_THAT(result.events[i].text, HasSubstr(test.events[i]));
    }
    // The same scans must find their work done: a "missing" note is not added twice, an added
    // channel now pairs with its record, and a dropped one has no line left.
    MergeResult again = MergeScans(*result.text, scans, MergeOptions{test.drop_missing});
    ASSERT_TRUE(again.text) << again.refusal;
    EXPECT_EQ(*again.text, *result.text);
  }
}

// The first line-up lacks a NAME line, the second has x where a number belongs; each must give no
// text and a refusal that says so.
TEST(MergeScansTest, RefusesALineupThatChantabStopsOn) {
  std::vector<ScanTable> scans = Scans({"C 330000000 6900000 NONE QAM256\n"});
  for (const char* lineup : {"330000, 6900, 256\n", "NAME = T\n330000, x\n"}) {
    MergeResult result = MergeScans(lineup, scans);
    EXPECT_FALSE(result.text) << lineup;
    EXPECT_THAT(result.refusal, HasSubstr("does not compile"));
  }
}

}  // namespace
}  // namespace chantab::analysis
