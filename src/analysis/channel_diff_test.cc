/*
 * Runs small hand-made tables through DiffChannels and compares the complete text, so that
 * wording, line order and run boundaries are all held. The JSON is parsed again and read by key,
 * which leaves its spacing and key order free.
 */
#include "analysis/channel_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/json.h"
#include "table/record.h"

namespace chantab::analysis {
namespace {

using table::ChannelRecord;

// frequency, index, symbol rate, constellation code
ChannelRecord R(std::int32_t frequency, std::int32_t index, std::int32_t rate = 6900,
                std::uint8_t code = 6) {
  // The defaults are the common channel of these tables, so a case spells out only what differs;
  // code 6 reads as 256-QAM and code 4 as 64-QAM.
  return {frequency, index, rate, code};
}

TEST(DiffChannelsTest, NamesChannelsAndRenumberingRuns) {
  // A line inserted near the top: by index, every record after it changes;
  // by channel, one is added and the rest are renumbered in one run.
  std::vector<ChannelRecord> before{R(330000, 0), R(346000, 1),          R(354000, 2),
                                    R(362000, 3), R(370000, 4, 6900, 4), R(378000, 5)};
  std::vector<ChannelRecord> after{R(330000, 0), R(338000, 1), R(346000, 2),
                                   R(354000, 3), R(362000, 4), R(370000, 5, 6875, 6)};
  ChannelDiff diff = DiffChannels(before, after);
  // 370000 appears twice, as a change and as the end of the run, because it also moved from 4 to
  // 5. The run starts at 1, since 330000 keeps index 0.
  EXPECT_EQ(FormatChannelDiff(diff),
            "added 338000 kHz: record 1, 6900 kS/s, 256-QAM\n"
            "removed 378000 kHz: record 5, 6900 kS/s, 256-QAM\n"
            "changed 370000 kHz (record 4): 6900 -> 6875 kS/s, 64-QAM -> 256-QAM\n"
            "records 1-4 renumbered +1\n");
  EXPECT_FALSE(diff.reordered);

  Json json = Json::parse(ChannelDiffAsJson(diff));
  EXPECT_EQ(json["added"][0]["frequency_khz"], 338000);
  EXPECT_EQ(json["added"][0]["after"]["index"], 1);
  EXPECT_EQ(json["removed"][0]["before"]["frequency_khz"], 378000);
  // The JSON gives the constellation's size, 64, not its code 4.
  EXPECT_EQ(json["changed"][0]["before"]["constellation"], 64);
  EXPECT_EQ(json["changed"][0]["after"]["symbol_rate_ksps"], 6875);
  EXPECT_EQ(json["renumbered"], Json::parse(R"([{"first": 1, "last": 4, "by": 1}])"));
  EXPECT_EQ(json["reordered"], false);
  EXPECT_EQ(json["same"], false);
}

TEST(DiffChannelsTest, TellsAnotherOrderFromAChange) {
  std::vector<ChannelRecord> before{R(330000, 7), R(338000, 8), R(346000, 9)};
  // The records keep their indexes and only their places move: the old ones are now at 1, 2 and 0,
  // and the step down to 0 marks another order.
  std::vector<ChannelRecord> reordered{R(346000, 9), R(330000, 7), R(338000, 8)};
  EXPECT_EQ(FormatChannelDiff(DiffChannels(before, reordered)),
            "same channels, in another order\n");
  EXPECT_EQ(Json::parse(ChannelDiffAsJson(DiffChannels(before, reordered)))["reordered"], true);
  // Renumbered apart, and alone: runs break where the shift or the count does.
  std::vector<ChannelRecord> renumbered{R(330000, 7), R(338000, 20), R(346000, 21), R(354000, 3)};
  std::vector<ChannelRecord> moved_on{R(330000, 9), R(338000, 21), R(346000, 22), R(354000, 4)};
  // Old index 3 stands last in the table but is listed first. It shares the shift +1 with 20 and
  // 21, yet stays apart because the indexes do not follow on.
  EXPECT_EQ(FormatChannelDiff(DiffChannels(renumbered, moved_on)),
            "record 3 renumbered +1\nrecord 7 renumbered +2\nrecords 20-21 renumbered +1\n");
  EXPECT_TRUE(DiffChannels(before, before).same());
  EXPECT_EQ(FormatChannelDiff(DiffChannels(before, before)), "");
}

}  // namespace
}  // namespace chantab::analysis
