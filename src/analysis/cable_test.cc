/*
 * Holds the cable plans to known frequencies: tables of cases run through plan lookup, channel
 * naming and the nearest-channel search, then worked sums for the overlap of two channels. Each
 * case is labelled with its plan and frequency, so that a failure inside a loop can be told from
 * the others.
 */
#include "analysis/cable.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::analysis {
namespace {

// Channel centres and names as the published plans give them, at each
// band's ends and just off them.
TEST(CableTest, PlansNameTheirChannels) {
  struct Case {
    const char* plan;
    std::int32_t frequency;
    const char* name;  // nullptr: off the plan's raster
  };
  // An empty name means on the raster but unnamed. In de, 114000 lies within the D band's range
  // but 1000 kHz off its 8000 kHz steps, so the unnamed raster takes it. In us, 645000 gives 23 +
  // (645000 - 219000) / 6000 = 94.
  const Case cases[] = {
      {"de", 73000, "D73"},     {"de", 81000, "D81"},     {"de", 89000, nullptr},
      {"de", 114000, ""},       {"de", 113000, "D113"},   {"de", 297000, "D297"},
      {"de", 298000, ""},       {"de", 306000, "S21"},    {"de", 466000, "S41"},
      {"de", 474000, "K21"},    {"de", 858000, "K69"},    {"de", 866000, ""},
      {"de", 874000, ""},       {"eu", 1002000, ""},      {"eu", 1210000, ""},
      {"eu", 1218000, nullptr}, {"eu", 1003000, nullptr}, {"de", 862000, nullptr},
      {"eu", 114000, ""},       {"eu", 113000, nullptr},  {"eu", 298000, ""},
      {"eu", 306000, "S21"},    {"eu", 474100, nullptr},  {"us", 57000, "2"},
      {"us", 69000, "4"},       {"us", 79000, "5"},       {"us", 93000, "95"},
      {"us", 123000, "14"},     {"us", 177000, "7"},      {"us", 219000, "23"},
      {"us", 645000, "94"},     {"us", 651000, "100"},    {"us", 999000, "158"},
      {"us", 1005000, nullptr}, {"us", 74000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plan) + " " + std::to_string(c.frequency));
    const ChannelPlan* plan = FindPlan(c.plan);
    ASSERT_NE(plan, nullptr);
    std::optional<PlanChannel> channel = ChannelAt(*plan, c.frequency);
    ASSERT_EQ(channel.has_value(), c.name != nullptr);
    if (channel) {
      EXPECT_EQ(channel->name, c.name);
    }
  }
}

TEST(CableTest, TheNearestChannelMayLieInAnotherBand) {
  struct Case {
    const char* plan;
    std::int32_t frequency;
    std::int32_t nearest;
  };
  // 303000 falls between two bands: 298000 is 5000 kHz away, 306000 only 3000. Beyond the plan's
  // ends, 50000 and 1300000 get its first and last centre.
  const Case cases[] = {
      {"eu", 475000, 474000},   {"eu", 478000, 474000},  // half way: the lower
      {"eu", 478001, 482000},   {"de", 301000, 298000},   {"de", 303000, 306000},
      {"de", 1000000, 1002000}, {"eu", 1300000, 1210000}, {"eu", 50000, 114000},
      {"us", 73000, 69000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plan) + " " + std::to_string(c.frequency));
    EXPECT_EQ(NearestChannel(*FindPlan(c.plan), c.frequency).frequency, c.nearest);
  }
}

TEST(CableTest, OverlapCountsTheOccupiedBands) {
  // 6900 kS/s occupy 7935 kHz: 8 MHz apart leave 65 kHz between them.
  EXPECT_EQ(OverlapOf(474000, 6900, 482000, 6900), -65000);
  EXPECT_EQ(OverlapOf(482000, 6900, 474000, 6900), -65000);
  EXPECT_EQ(OverlapOf(314000, 7000, 322000, 7000), 50000);
  // (3450 + 6900) x 575 Hz is 5951250 Hz, less the 4000000 Hz between the centres.
  EXPECT_EQ(OverlapOf(474000, 3450, 478000, 6900), 1951250);
  EXPECT_EQ(FindPlan("EU"), FindPlan("eu"));
  // The lengths must match too, so the beginning of a name finds nothing.
  EXPECT_EQ(FindPlan("e"), nullptr);
}

}  // namespace
}  // namespace chantab::analysis
