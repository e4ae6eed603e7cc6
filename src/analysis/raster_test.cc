/*
 * Checks, with GoogleTest, how a line-up's own raster is inferred and how the description check
 * uses it. The first tests feed channel lists straight to the inference and look at which channels
 * it finds off their raster and how it words the finding. The later ones write whole description
 * files as text, run the check on them, and compare line numbers, codes, message texts and fixes.
 * Expected values are exact, so a change to the trust limits, the split gain or a message shows up
 * here.
 */
#include "analysis/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "analysis/check.h"

namespace chantab::analysis {
namespace {

// A line-up's channels: each frequency at `rate`, sorted.
std::vector<LineupChannel> At(std::set<std::int32_t> frequencies, std::int32_t rate = 6900) {
  std::vector<LineupChannel> channels;
  // The set hands its values out in ascending order and once each, which is the form
  // InferLineupRasters expects of its input.
  for (std::int32_t frequency : frequencies) {
    channels.push_back({frequency, rate});
  }
  return channels;
}

// The inference splits bands with a binary search and reads runs of neighbours, so a list joined
// from two classes must be put in order first.
std::vector<LineupChannel> Sorted(std::vector<LineupChannel> channels) {
  std::sort(channels.begin(), channels.end(), [](const LineupChannel& a, const LineupChannel& b) {
    return a.frequency < b.frequency;
  });
  return channels;
}

// The channels that a raster judges and finds off it.
std::set<std::int32_t> OffTheirRaster(const std::vector<LineupChannel>& channels) {
  // A channel without a trusted raster gets a null one and is left out. An empty result therefore
  // means either that the judged channels all lie on their raster or that none was judged.
  const LineupRasters rasters = InferLineupRasters(channels);
  std::set<std::int32_t> off;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (const LineupRaster* raster = rasters.Of(i);
        raster && !raster->Holds(channels[i].frequency)) {
      off.insert(channels[i].frequency);
    }
  }
  return off;
}

// Nothing removes duplicates here, so the two lists must not share a frequency.
std::vector<LineupChannel> Joined(std::vector<LineupChannel> a,
                                  const std::vector<LineupChannel>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return Sorted(a);
}

// The symbol rate decides which steps are tried. With a roll-off of 15 percent, 6900 kS/s is 7935
// kHz wide, and only 8000 passes the nine tenths limit (80000 against 71415, where 7000 gives
// 70000). At 5361 kS/s the width is 6165 kHz, so 8000, 7000 and 6000 are all tried.
TEST(LineupRasterTest, FindsTheChannelsOffTheRasterEachPartOfALineupKeeps) {
  struct Case {
    const char* what;
    std::vector<LineupChannel> channels;
    std::set<std::int32_t> off;
  };
  // With 308000 at the lower edge, 5 of 6 channels agree and score 2 * 5 - 6 = 4. Cutting it off
  // scores 5, short of the 4 + 2 a split needs, so it stays judged and is marked. Where the raster
  // changes at 706000, only 8 of 13 agree, which is not trusted. The split there scores 2 * 8 - 9
  // = 7, and the four channels before it are too few to be judged. In the last case 5 of 8 agree,
  // less than three in four.
  const Case cases[] = {
      {"8 MHz raster, one channel moved by 1 MHz",
       At({306000, 314000, 322000, 330000, 338000, 347000, 354000}),
       {347000}},
      {"moved at the band's lower edge",
       At({308000, 314000, 322000, 330000, 338000, 346000}),
       {308000}},
      {"moved at the band's upper edge",
       At({306000, 314000, 322000, 330000, 338000, 345000}),
       {345000}},
      {"half channels at 3450 kS/s between the raster's places",
       Joined(At({634000, 642000, 650000, 666000, 674000, 682000, 690000, 698000, 706000}),
              At({656000, 660000, 720000, 724000, 728000, 732000}, 3450)),
       {}},
      {"a half channel moved off the half channels' raster",
       Joined(At({634000, 642000, 650000, 666000, 674000, 682000, 690000, 698000, 706000}),
              At({656000, 660000, 720000, 725000, 728000, 732000}, 3450)),
       {725000}},
      {"D channels below 300 MHz, the UHF raster above",
       At({113000, 121000, 129000, 137000, 145000, 306000, 314000, 322000, 330000, 338000}),
       {}},
      {"a D channel moved",
       At({113000, 121000, 130000, 137000, 145000, 153000, 306000, 314000}),
       {130000}},
      {"the raster changes inside a band; a stray channel in the second part",
       At({315000, 323000, 339000, 347000, 706000, 714000, 722000, 730000, 738000, 746000, 748000,
           754000, 762000}),
       {748000}},
      {"the low band's raster carried on above 300 MHz, then another",
       At({123000, 131000, 139000, 147000, 155000, 315000, 323000, 339000, 347000, 706000, 714000,
           722000, 730000, 738000, 746000}),
       {}},
      {"a channel alone below 300 MHz",
       Joined(At({255000}, 5000), At({442000, 450000, 458000, 466000, 474000, 482000})),
       {}},
      {"6 MHz raster",
       At({219000, 225000, 230000, 237000, 243000, 249000, 255000, 261000}, 5361),
       {230000}},
      {"too few channels to trust a raster", At({306000, 314000, 322000, 331000}), {}},
      {"no clear majority",
       At({306000, 309000, 314000, 317000, 322000, 325000, 330000, 338000}),
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffTheirRaster(c.channels), c.off) << c.what;
  }
}

TEST(LineupRasterTest, NamesTheRasterAndItsNearestPlace) {
  // Six of these eight lie on the raster, exactly the three in four that trust needs. The score is
  // 4, and cutting after 338000 gives 5, less than the 6 required, so one raster covers them all.
  const std::vector<LineupChannel> channels =
      At({306000, 314000, 322000, 330000, 338000, 347000, 350000, 354000});
  const LineupRasters rasters = InferLineupRasters(channels);
  ASSERT_EQ(rasters.rasters.size(), 1u);
  const LineupRaster& raster = rasters.rasters[0];
  EXPECT_EQ(raster.step, 8000);
  EXPECT_EQ(raster.origin, 306000);
  EXPECT_EQ(raster.on, 6u);
  EXPECT_EQ(
      OffLineupRasterText(raster, 347000),
      "347000 is off the line-up's raster of 8000 kHz from 306000 (6 channels): 346000 meant?");
  EXPECT_EQ(OffLineupRasterText(raster, 350000),
            "350000 is off the line-up's raster of 8000 kHz from 306000 (6 channels): 346000 or "
            "354000 meant?");
  // Starts as true so that the checks below prove Nearest clears the flag as well as setting it.
  bool halfway = true;
  EXPECT_EQ(raster.Nearest(352000, &halfway), 354000);
  EXPECT_FALSE(halfway);
  // On the raster both distances are zero; such a tie must not count as halfway.
  EXPECT_EQ(raster.Nearest(354000, &halfway), 354000);
  EXPECT_FALSE(halfway);
}

// Lines 2 to 8 of a file: a channel each on the 8 MHz raster from 306 MHz,
// but for `moved`, which replaces the channel of line `line`.
std::string Lineup(std::uint64_t line, const std::string& moved, const std::string& extra = "") {
  std::string text = "NAME = Riverside Cable\n";
  for (std::uint64_t k = 2; k <= 8; ++k) {
    text += k == line ? moved : std::to_string(306000 + 8000 * (k - 2)) + ", 6900, 256";
    text += "\n";
  }
  return text + extra;
}

// Line and code in one string per diagnostic, in the order reported, so that one comparison covers
// place, kind, order and number.
std::vector<std::string> Codes(const CheckResult& result) {
  std::vector<std::string> codes;
  for (const Diagnostic& diagnostic : result.diagnostics) {
    codes.push_back(std::to_string(diagnostic.line) + " " + std::string(diagnostic.code));
  }
  return codes;
}

TEST(OffLineupRasterTest, MarksTheMovedChannelWithAFixThatPutsItBack) {
  const std::string text = Lineup(5, "  0x50a28, 6900, 256");  // 330280
  const CheckResult result = CheckDescription(text);
  // The whole list is compared, so a channel-overlap warning would fail here too, although 338000
  // is only 7720 kHz away.
  ASSERT_EQ(Codes(result), std::vector<std::string>{"5 off-lineup-raster"});
  const Diagnostic& warning = result.diagnostics[0];
  // The two leading blanks put the number in column 3, and the length is that of the hexadecimal
  // text, not of 330280.
  EXPECT_EQ(warning.column, 3u);
  EXPECT_EQ(warning.length, 7u);
  EXPECT_EQ(warning.text,
            "330280 is off the line-up's raster of 8000 kHz from 306000 (6 channels): 330000 "
            "meant?");
  ASSERT_TRUE(warning.fix);
  EXPECT_EQ(warning.fix->title, "Change 330280 on line 5 to 330000 (the line-up's raster)");
  // The edit replaces the number alone: the blanks before it and the fields after it must survive.
  EXPECT_EQ(ApplyEdits(text, warning.fix->edits), Lineup(5, "  330000, 6900, 256"));
  EXPECT_TRUE(CheckDescription(ApplyEdits(text, warning.fix->edits)).diagnostics.empty());
}

// The fix only where moving the channel back is clearly right and adds no
// warning.
TEST(OffLineupRasterTest, OffersAFixOnlyWhereItIsClear) {
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t line;  // of the warning
    bool fix;
  };
  const Case cases[] = {
      {"moved by 2 MHz", Lineup(4, "324000, 6900, 256"), 4, true},
      {"halfway between two places", Lineup(4, "318000, 6900, 256"), 4, false},
      {"another record on the frequency, which would stay",
       Lineup(4, "324000, 6900, 256", "324000, 6900, 64\n"), 4, false},
      {"the place taken by a record beside the line-up's channels",
       Lineup(4, "324000, 6900, 256", "322000, 6900, 64\n"), 4, false},
      // On its place the channel would overlap the half channel at 317000
      // kHz by 951 kHz; where it is, it does not overlap it.
      {"moved back, it would clash",
       "NAME = N\n306000, 6900\n317000, 3450\n323000, 6900\n330000\n338000\n346000\n354000\n"
       "362000\n",
       4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckResult result = CheckDescription(c.text);
    const Diagnostic* found = nullptr;
    for (const Diagnostic& diagnostic : result.diagnostics) {
      // Other diagnostics may stand beside the wanted one, so both code and line must match.
      if (diagnostic.code == "off-lineup-raster" && diagnostic.line == c.line) {
        found = &diagnostic;
      }
    }
    // Ends the test when nothing was found, since the next check reads through the pointer; the
    // message lists what was reported instead.
    ASSERT_NE(found, nullptr) << testing::PrintToString(Codes(result));
    EXPECT_EQ(found->fix != nullptr, c.fix);
  }
}

// An overlap goes on the channel moved off the raster, pointing at the
// other, whichever of the two comes first in the file.
TEST(OffLineupRasterTest, PutsAnOverlapOnTheMovedChannel) {
  // 339000 (line 6) is 7 MHz from 346000 (line 7), which comes after it.
  const std::string text = Lineup(6, "339000, 6900, 256");
  for (const std::string& file : {text, "; chantab-plan: eu\n" + text}) {
    const CheckResult result = CheckDescription(file);
    // The plan comment adds a line at the top, which moves line numbers by one but not record
    // indexes: 346000 stays record 5, counted from 0.
    const std::uint64_t shift = file == text ? 0 : 1;
    const Diagnostic* overlap = nullptr;
    for (const Diagnostic& diagnostic : result.diagnostics) {
      if (diagnostic.code == "channel-overlap") {
        overlap = &diagnostic;
      }
    }
    ASSERT_NE(overlap, nullptr) << file;
    EXPECT_EQ(overlap->line, 6 + shift);
    EXPECT_EQ(overlap->text, "the channel on 339000 kHz overlaps record 5 on 346000 kHz (line " +
                                 std::to_string(7 + shift) +
                                 ") by 935 kHz: their bands (symbol rate x 1.15) clash");
    ASSERT_TRUE(overlap->related);
    EXPECT_EQ(overlap->related->line, 7 + shift);
    EXPECT_EQ(overlap->related->text, "record 5, 6900 kS/s");
  }
  // Too few channels for a raster: the overlap stays on the later line.
  const CheckResult few = CheckDescription("NAME = N\n339000, 6900\n346000\n");
  EXPECT_EQ(Codes(few), std::vector<std::string>{"3 channel-overlap"});
}

// With a plan, its raster rules; the line-up's own raster is for files
// without one. The European plan's raster runs on above K69.
TEST(OffLineupRasterTest, APlanTakesThePlaceOfTheLineupsRaster) {
  std::string text = "NAME = Riverside Cable\n";
  for (std::int32_t f = 123000; f <= 171000; f += 8000) {
    text += std::to_string(f) + ", 6900, 256\n";
  }
  // These four lie 2000 past a multiple of 8000. Being fewer than five above 300 MHz, they get no
  // raster of their own.
  text += "866000\n874000\n1002000\n1210000\n";
  EXPECT_TRUE(CheckDescription(text).diagnostics.empty());
  for (const char* plan : {"eu", "de"}) {
    CheckOptions options;
    options.plan = FindPlan(plan);
    std::vector<std::string> off;
    for (std::uint64_t line = 2; line <= 8; ++line) {
      off.push_back(std::to_string(line) + " off-raster");
    }
    EXPECT_EQ(Codes(CheckDescription(text, options)), off) << plan;
  }
}

}  // namespace
}  // namespace chantab::analysis
