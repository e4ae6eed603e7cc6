/*
 * Checks the frequency plot at two levels: the SVG text that PlotTable returns, and the kHz layout
 * that PlanPlot computes before anything is drawn. Small helpers build a table, either from a
 * description that is compiled and decoded or straight from a list of records, and hand back the
 * picture or the plan. The SVG tests then search the text with regular expressions and read
 * numbers out of it, so they depend on attribute order and on class names such as channel, overlap
 * and clashing. Most tests run a table of named cases, with the case name in the failure trace. A
 * last test compares one whole picture byte for byte.
 */
#include "analysis/plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "testing/compiled_table.h"

namespace chantab::analysis {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Takes the long way through the compiler and the decoder, so the picture starts from the text of
// a description. PlotRecords skips both steps for records that a description cannot give.
std::string Plot(const std::string& description) {
  return PlotTable(table::DecodeTable(testing::CompiledTable(description)));
}

// Counts matches that do not overlap. The regex must be a named local, because the iterators keep
// a pointer to it and would dangle with a temporary. Counting by class attribute leaves out the
// legend, whose swatches carry no class: a picture without overlaps still has an "overlap" swatch
// but counts 0.
std::ptrdiff_t Count(const std::string& svg, const std::string& pattern) {
  std::regex regex(pattern);
  return std::distance(std::sregex_iterator(svg.begin(), svg.end(), regex), std::sregex_iterator());
}

TEST(PlotTest, DrawsOneBlockPerRecordColouredByConstellation) {
  std::string svg = Plot("NAME = A & <B>\n474000, 16\n482000, 256\n490000\n");
  EXPECT_THAT(svg, HasSubstr("width=\"1200\" height=\"400\""));
  EXPECT_THAT(svg, HasSubstr(">A &amp; &lt;B&gt;</text>"));
  EXPECT_EQ(Count(svg, "class=\"channel\""), 3);
  EXPECT_EQ(Count(svg, "class=\"channel\"[^>]*fill=\"#fde725\""), 1);  // 16-QAM
  EXPECT_EQ(Count(svg, "class=\"channel\"[^>]*fill=\"#440154\""), 2);  // 256-QAM
  // The > in front of the digit ties the match to the whole label; without it an axis label such
  // as 470 would satisfy the search for 0.
  for (const char* label : {">0</text>", ">1</text>", ">2</text>"}) {
    EXPECT_THAT(svg, HasSubstr(label));
  }
  EXPECT_THAT(svg, HasSubstr("3 channels from 474 to 490 MHz"));
}

TEST(PlotTest, MarksOverlapsButNotNeighbours) {
  // Blocks 8 MHz apart touch; 4 MHz apart they overlap.
  EXPECT_EQ(Count(Plot("NAME = N\n474000\n482000\n490000\n"), "class=\"overlap\""), 0);
  // Without a symbol rate a block is 7935 kHz wide. 474000 and 478000 share 3935 kHz, the two at
  // 490000 share their full width, and 4065 kHz lie free between the pairs, so two separate
  // stretches are marked.
  std::string svg = Plot("NAME = N\n474000\n478000\n490000\n490000\n");
  EXPECT_EQ(Count(svg, "class=\"overlap\""), 2);
}

TEST(PlotTest, CountsRecordsWithoutAFrequency) {
  // The lone 6900 ends up as a record without a frequency, while the lone 474000 is drawn as a
  // channel. The second check is that a table with no records still gives a picture, with no block
  // in it.
  std::string svg = Plot("NAME = N\n6900\n474000\n");
  EXPECT_EQ(Count(svg, "class=\"channel\""), 1);
  EXPECT_THAT(svg, HasSubstr("1 record without a frequency is not drawn"));
  EXPECT_THAT(Plot("NAME = N\n"), Not(HasSubstr("class=\"channel\"")));
}

// Fills the decoded table by hand, so a case can hold values such as symbol rate 0 or a negative
// frequency without passing the compiler.
std::string PlotRecords(std::vector<table::ChannelRecord> records, std::string name = "N") {
  table::DecodedTable table;
  table.whole_header = true;
  table.name = std::move(name);
  table.records = std::move(records);
  return PlotTable(table);
}

std::vector<double> ChannelWidths(const std::string& svg) {
  std::vector<double> widths;
  // The space before width matters: [^>]* is greedy and would otherwise run on to stroke-width in
  // the same tag and return 0.5 instead of the block's width.
  std::regex channel("class=\"channel\"[^>]* width=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), channel);
       it != std::sregex_iterator(); ++it) {
    widths.push_back(std::stod((*it)[1]));
  }
  return widths;
}

TEST(PlotTest, ChannelsAreAsWideAsTheirSymbolRate) {
  struct Case {
    const char* name;
    // A record's braces start with the frequency in kHz, the record index and the symbol rate in
    // kS/s.
    std::vector<table::ChannelRecord> records;
    // Counts marked stretches, whereas the next field counts outlined blocks: one overlapping pair
    // gives 1 here and, if it clashes, 2 there.
    std::ptrdiff_t overlaps;
    std::ptrdiff_t clashing;  // outlined channels: check's channel-overlap
  };
  // Widths are symbol rate x 1.15. At 7000 kS/s that is 8050 kHz, so 8000 kHz spacing overlaps by
  // 50 and is marked but not outlined. At 6900 kS/s it is 7935 kHz, so 7000 kHz spacing overlaps
  // by 935 and outlines both channels, while the third channel, 9000 kHz on, stays clear. Symbol
  // rate 0 gives 470000 to 478000, which reaches into the narrow channel at 477000.
  const Case cases[] = {
      // 3450 kS/s occupy 3.97 MHz: channels 4 MHz apart do not overlap.
      {"narrow channels 4 MHz apart",
       {{306000, 0, 3450, 4}, {310000, 1, 3450, 4}, {314000, 2, 3450, 4}},
       0,
       0},
      {"6900 kS/s 8 MHz apart", {{474000, 0, 6900, 6}, {482000, 1, 6900, 6}}, 0, 0},
      {"6900 kS/s 4 MHz apart", {{474000, 0, 6900, 6}, {478000, 1, 6900, 6}}, 1, 2},
      // 50 kHz at the roll-off edges, as real line-ups run: marked, no clash.
      {"7000 kS/s 8 MHz apart", {{314000, 0, 7000, 4}, {322000, 1, 7000, 4}}, 1, 0},
      {"6900 kS/s moved 1 MHz towards a neighbour",
       {{474000, 0, 6900, 4}, {481000, 1, 6900, 4}, {490000, 2, 6900, 4}},
       1,
       2},
      {"a symbol rate no line can give is 8 MHz wide",
       {{474000, 0, 0, 6}, {477000, 1, 3450, 6}},
       1,
       0},
      {"one frequency twice is no clash", {{474000, 0, 6900, 4}, {474000, 1, 6900, 4}}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string svg = PlotRecords(c.records);
    EXPECT_EQ(Count(svg, "class=\"overlap\""), c.overlaps);
    EXPECT_EQ(Count(svg, "class=\"clashing\""), c.clashing);
  }
}

// A frequency of 0 counts as missing, while a negative one or 4000 kHz is out of range and gets a
// mark at the edge. Neither kind may stretch the axis.
TEST(PlotTest, FitsTheBandToTheChannelsAndMarksTheRest) {
  struct Case {
    const char* name;
    std::vector<table::ChannelRecord> records;
    // Holds the closing > and </text> as well, so an extra or missing clause in the subtitle fails
    // the match.
    std::string subtitle;
    std::ptrdiff_t marks;
  };
  const Case cases[] = {
      {"one channel", {{474000, 0, 6900, 6}}, ">1 channel at 474 MHz</text>", 0},
      {"negative frequency",
       {{474000, 0, 6900, 6}, {-474000, 1, 6900, 6}},
       ">1 channel at 474 MHz; 1 record out of range is marked at the edge</text>",
       1},
      {"highest frequency a table holds",
       {{474000, 0, 6900, 6}, {2147483647, 1, 6900, 6}, {482000, 2, 6900, 6}},
       ">2 channels from 474 to 482 MHz; 1 record out of range is marked at the edge</text>",
       1},
      {"both sides and no frequency",
       {{0, 0, 6900, 6}, {4000, 1, 6900, 6}, {474000, 2, 6900, 6}, {1900000, 3, 6900, 6}},
       ">1 channel at 474 MHz; 2 records out of range are marked at the edge; 1 record without "
       "a frequency is not drawn</text>",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string svg = PlotRecords(c.records);
    EXPECT_THAT(svg, HasSubstr(c.subtitle));
    EXPECT_EQ(Count(svg, "class=\"out-of-range\""), c.marks);
    for (double width : ChannelWidths(svg)) {
      // One 6900 kS/s channel alone is about 879 pixels wide. If the axis reached out to the stray
      // record at 1900000 kHz, the same channel would shrink to about 6 pixels.
      EXPECT_GT(width, 50);  // no stray record squeezes the channels
    }
  }
}

// The name shows by the rule of every message: UTF-8 as it is, any other
// byte as \xNN, never read as Latin-1.
TEST(PlotTest, TitleShowsTheNameByTheOneEscapingRule) {
  struct Case {
    const char* name;
    std::string table_name;
    std::string title;
  };
  // The control byte's literal is split in two because a hex escape takes in all hex digits that
  // follow, so the B would become part of it. U+10FFFF and U+FDD0 are permitted by XML 1.0 but are
  // noncharacters too, and are expected to be replaced by U+FFFD like U+FFFE and U+FFFF.
  const Case cases[] = {
      {"latin1_byte", "N\xe9t", "N\\xe9t"},
      {"utf8", "Kan\xc3\xa4le & Co", "Kan\xc3\xa4le &amp; Co"},
      {"control_byte",
       "A\x7f"
       "B",
       "A\\x7fB"},
      // XML 1.0 cannot carry U+FFFE and U+FFFF, not even as a reference.
      {"nonchar_fffe", "A\xEF\xBF\xBE", "A\xEF\xBF\xBD"},
      {"nonchar_ffff", "\xEF\xBF\xBF", "\xEF\xBF\xBD"},
      {"nonchar_10ffff_and_fdd0", "\xF4\x8F\xBF\xBF\xEF\xB7\x90", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string svg = PlotRecords({{474000, 0, 6900, 6}}, c.table_name);
    // The name appears twice, in the title element and as visible text, and both places must
    // escape it alike.
    EXPECT_THAT(svg, HasSubstr("<title>" + c.title + "</title>"));
    EXPECT_THAT(svg, HasSubstr("xml:space=\"preserve\">" + c.title + "</text>"));
  }
}

TEST(PlotTest, WideTitlesFitAndTheFullNameStaysInTheTitleElement) {
  // At the usual size of 22, 64 letters W would be 22 x 1.1 x 64 = 1549 pixels wide, but the band
  // has 1100. The type therefore has to shrink to 15.6 or less, with no letter dropped.
  const std::string wide(64, 'W');
  std::string svg = PlotRecords({{474000, 0, 6900, 6}}, wide);
  EXPECT_THAT(svg, HasSubstr("<title>" + wide + "</title>"));
  std::smatch title;
  ASSERT_TRUE(std::regex_search(
      svg, title,
      std::regex("font-size=\"([0-9.]+)\" font-weight=\"bold\" xml:space=\"preserve\">(W+)<")));
  // DejaVu Sans Bold draws W 1.1 em wide (measured with rsvg-convert).
  EXPECT_LE(std::stod(title[1]) * 1.1 * 64, 1100);
  EXPECT_EQ(title[2], wide);

  const std::string wider = std::string(100, 'W') + "&";  // no table name of chantab's is so long
  // The earlier match results point into the old string, so they must not be read after this
  // assignment until the next search has filled them again.
  svg = PlotRecords({{474000, 0, 6900, 6}}, wider);
  EXPECT_THAT(svg, HasSubstr("<title>" + std::string(100, 'W') + "&amp;</title>"));
  // The three bytes after the run of W are the UTF-8 form of the ellipsis. Requiring it straight
  // after a W and before the closing tag shows that the & was cut off whole, with no part of its
  // &amp; left behind.
  ASSERT_TRUE(std::regex_search(svg, title,
                                std::regex("font-size=\"([0-9.]+)\" font-weight=\"bold\" "
                                           "xml:space=\"preserve\">(W+)\xE2\x80\xA6<")));
  // The added 1 charges the ellipsis as if it were as wide as a W, which keeps the estimate on the
  // high side.
  EXPECT_LE(std::stod(title[1]) * 1.1 * static_cast<double>(title[2].length() + 1), 1100);
  EXPECT_THAT(PlotRecords({}, "Net"),
              HasSubstr("font-size=\"22.0\" font-weight=\"bold\" xml:space=\"preserve\">Net<"));
}

// Each stacked channel is drawn, one above the other and apart, however
// many there are.
TEST(PlotTest, StackedChannelsAllGetAHeight) {
  // The band is 170 pixels high and a block normally keeps 1 pixel free above and below. At 85
  // lanes a lane is exactly 2 pixels, so that fixed margin would leave height 0, and at 86 a
  // negative one. At 5000 lanes a lane is 0.034 pixels, which would print as 0.0 with one decimal.
  for (std::size_t stacked : {2U, 85U, 86U, 100U, 1000U, 5000U}) {
    SCOPED_TRACE(std::to_string(stacked) + " channels at one frequency");
    std::string svg = PlotRecords(std::vector<table::ChannelRecord>(stacked, {474000, 0, 6900, 6}));
    // The number patterns accept a minus sign so that a negative height is matched and reported by
    // the check below, not silently skipped.
    const std::regex channel(
        "class=\"channel\" x=\"[-0-9.]+\" y=\"([-0-9.]+)\" width=\"[0-9.]+\" "
        "height=\"([-0-9.]+)\"");
    std::vector<double> tops;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), channel);
         it != std::sregex_iterator(); ++it) {
      EXPECT_GT(std::stod((*it)[2]), 0) << (*it)[0];
      tops.push_back(std::stod((*it)[1]));
    }
    ASSERT_EQ(tops.size(), stacked);
    EXPECT_GE(*std::min_element(tops.begin(), tops.end()), 90);  // inside the band
    // Up to 100 lanes the tops lie at least 1.7 pixels apart and stay distinct when printed. With
    // thousands of lanes, neighbouring tops can round to the same number, so there the order is
    // not checked.
    if (stacked <= 100) {
      // SVG's y grows downwards and lane 0 is at the bottom, so later blocks have smaller y.
      // Sorted in reverse, together with no equal neighbours, means strictly falling.
      EXPECT_TRUE(std::is_sorted(tops.rbegin(), tops.rend()));
      EXPECT_EQ(std::adjacent_find(tops.begin(), tops.end()), tops.end());
    }
  }
}

// Stops before the drawing, so the tests can compare whole kHz values without pixel rounding.
PlotPlan Plan(std::vector<table::ChannelRecord> records) {
  table::DecodedTable table;
  table.whole_header = true;
  table.records = std::move(records);
  return PlanPlot(table);
}

// The layout in kHz, worked out by hand: a 6900 kS/s channel occupies
// 6900 x 1.15 = 7935 kHz, from 3967 below its frequency; 6875 kS/s, 7906.
TEST(PlotPlanTest, LanesOverlapsAndAxisInKilohertz) {
  struct BlockPlace {
    std::int64_t low;
    std::int64_t high;
    int lane;
    // Identifies which record landed at this place, since the blocks are ordered by low edge and
    // not by table order.
    std::int32_t index;
  };
  using Stretch = std::pair<std::int64_t, std::int64_t>;
  struct Case {
    const char* name;
    std::vector<table::ChannelRecord> records;
    std::vector<BlockPlace> blocks;
    int lanes;
    std::vector<Stretch> overlaps;
    // The larger of the two applies: a lone channel's span of 7935 gives a fiftieth of 158, so
    // 1000 is used and 470033 becomes 469033.
    std::int64_t axis_low;  // 1000 kHz or a fiftieth of the span beyond the blocks
    std::int64_t axis_high;
    std::vector<std::int64_t> ticks;
  };
  // The low edge rounds half the width down and the high edge adds the full width: 474000 - 3967 =
  // 470033, then + 7935 = 477968. A block that starts exactly there touches without overlapping
  // and may share the lane. Three equal blocks give one merged stretch, not one per pair. With
  // nothing drawn, the axis is 47000 to 862000 widened on both sides by 16300, a fiftieth of
  // 815000. Tick steps grow with the span: 1000 kHz for about 9900, 2000 for 17870 and 100000 for
  // 847600.
  const Case cases[] = {
      {"one_channel",
       {{474000, 0, 6900, 6}},
       {{470033, 477968, 0, 0}},
       1,
       {},
       469033,
       478968,
       {470000, 471000, 472000, 473000, 474000, 475000, 476000, 477000, 478000}},
      {"three_on_one_frequency",
       {{474000, 0, 6875, 4}, {474000, 1, 6875, 4}, {474000, 2, 6875, 4}},
       {{470047, 477953, 0, 0}, {470047, 477953, 1, 1}, {470047, 477953, 2, 2}},
       3,
       {{470047, 477953}},
       469047,
       478953,
       {470000, 471000, 472000, 473000, 474000, 475000, 476000, 477000, 478000}},
      {"a_free_lane_is_taken_again",
       {{490000, 0, 6900, 6}, {474000, 1, 6900, 6}, {478000, 2, 6900, 6}},
       {{470033, 477968, 0, 1}, {474033, 481968, 1, 2}, {486033, 493968, 0, 0}},
       2,
       {{474033, 477968}},
       469033,
       494968,
       {470000, 472000, 474000, 476000, 478000, 480000, 482000, 484000, 486000, 488000, 490000,
        492000, 494000}},
      {"neighbours_touch_but_do_not_overlap",
       {{474000, 0, 6900, 6}, {481935, 1, 6900, 6}},
       {{470033, 477968, 0, 0}, {477968, 485903, 0, 1}},
       1,
       {},
       469033,
       486903,
       {470000, 472000, 474000, 476000, 478000, 480000, 482000, 484000, 486000}},
      {"nothing_drawn_shows_the_usual_band",
       {{0, 0, 6900, 6}, {4000, 1, 6900, 6}, {1900000, 2, 6900, 6}},
       {},
       1,
       {},
       30700,
       878300,
       {100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotPlan plan = Plan(c.records);
    // Must be an ASSERT: the loop below indexes plan.blocks by the expected count and would read
    // past the end of a shorter plan.
    ASSERT_EQ(plan.blocks.size(), c.blocks.size());
    for (std::size_t k = 0; k < c.blocks.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(plan.blocks[k].low, c.blocks[k].low);
      EXPECT_EQ(plan.blocks[k].high, c.blocks[k].high);
      EXPECT_EQ(plan.blocks[k].lane, c.blocks[k].lane);
      EXPECT_EQ(plan.blocks[k].record.index, c.blocks[k].index);
      // Each case numbers its records by their place in the table.
      EXPECT_EQ(plan.blocks[k].position, static_cast<std::size_t>(c.blocks[k].index));
    }
    EXPECT_EQ(plan.lanes, c.lanes);
    EXPECT_EQ(plan.overlaps, c.overlaps);
    EXPECT_EQ(plan.axis_low, c.axis_low);
    EXPECT_EQ(plan.axis_high, c.axis_high);
    EXPECT_EQ(plan.ticks, c.ticks);
  }
  // The case table has no fields for the records left off the band, so its last case is planned
  // again here to see that 0, 4000 and 1900000 kHz each land in their own place.
  PlotPlan plan = Plan({{0, 0, 6900, 6}, {4000, 1, 6900, 6}, {1900000, 2, 6900, 6}});
  EXPECT_EQ(plan.without_frequency, 1u);
  ASSERT_EQ(plan.below.size(), 1u);
  EXPECT_EQ(plan.below[0].index, 1);
  ASSERT_EQ(plan.above.size(), 1u);
  EXPECT_EQ(plan.above[0].index, 2);
}

// The whole drawing of a small plan: overlapping channels in two lanes,
// outlined as they clash, a gap, a record out of range. Checked by eye with rsvg-convert when
// written.
TEST(PlotTest, DrawsThePlanAsTheGoldenPicture) {
  // The raw string needs its own delimiter because the label transforms contain )" and would end a
  // plain one early. An x position is 60 + (kHz - 469033) x 1100 / 25935, printed with one
  // decimal: the second block starts at 474033, so 60 + 5000 x 0.0424 = 272.1. Two lanes share 170
  // pixels, 85 each, less 2 for the margins, giving height 83. Index labels are black on the
  // bright 16-QAM yellow and white on the two darker colours. The text ends in a newline, which
  // the output must have too.
  const std::string golden =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="400" viewBox="0 0 1200 400" font-family="DejaVu Sans, Arial, sans-serif">
<title>Kabel &amp; Co</title>
<rect width="100%" height="100%" fill="#ffffff"/>
<text x="60.0" y="38" font-size="22.0" font-weight="bold" xml:space="preserve">Kabel &amp; Co</text>
<text x="60.0" y="64" font-size="14" fill="#444444">3 channels from 474 to 490 MHz; 1 record out of range is marked at the edge</text>
<rect x="60.0" y="90.0" width="1100.0" height="170.0" fill="#eeeeee"/>
<rect x="272.1" y="90.0" width="166.9" height="170.0" fill="#d62728" fill-opacity="0.35"/>
<rect class="overlap" x="272.1" y="262.0" width="166.9" height="6" fill="#d62728"/>
<rect class="channel" x="102.4" y="176.0" width="336.6" height="83.0" fill="#440154" stroke="#ffffff" stroke-width="0.5"/>
<rect class="clashing" x="102.4" y="176.0" width="336.6" height="83.0" fill="none" stroke="#d62728" stroke-width="2"/>
<text transform="translate(270.7,217.5) rotate(-90)" text-anchor="middle" dy="0.35em" font-size="11.0" fill="#ffffff">0</text>
<rect class="channel" x="272.1" y="91.0" width="336.6" height="83.0" fill="#fde725" stroke="#ffffff" stroke-width="0.5"/>
<rect class="clashing" x="272.1" y="91.0" width="336.6" height="83.0" fill="none" stroke="#d62728" stroke-width="2"/>
<text transform="translate(440.3,132.5) rotate(-90)" text-anchor="middle" dy="0.35em" font-size="11.0" fill="#000000">1</text>
<rect class="channel" x="781.0" y="176.0" width="336.6" height="83.0" fill="#21918c" stroke="#ffffff" stroke-width="0.5"/>
<text transform="translate(949.3,217.5) rotate(-90)" text-anchor="middle" dy="0.35em" font-size="11.0" fill="#ffffff">2</text>
<g class="out-of-range"><title>record 3 at 1900000 kHz</title>
<polygon points="1160.0,165.0 1174.0,175.0 1160.0,185.0" fill="#f28e2b"/>
<text x="1167.0" y="201.0" font-size="12" text-anchor="middle" fill="#f28e2b">1</text>
</g>
<line x1="60.0" y1="274.0" x2="1160.0" y2="274.0" stroke="#000000"/>
<line x1="101.0" y1="274.0" x2="101.0" y2="280.0" stroke="#000000"/>
<text x="101.0" y="296.0" font-size="13" text-anchor="middle">470</text>
<line x1="185.8" y1="274.0" x2="185.8" y2="280.0" stroke="#000000"/>
<text x="185.8" y="296.0" font-size="13" text-anchor="middle">472</text>
<line x1="270.7" y1="274.0" x2="270.7" y2="280.0" stroke="#000000"/>
<text x="270.7" y="296.0" font-size="13" text-anchor="middle">474</text>
<line x1="355.5" y1="274.0" x2="355.5" y2="280.0" stroke="#000000"/>
<text x="355.5" y="296.0" font-size="13" text-anchor="middle">476</text>
<line x1="440.3" y1="274.0" x2="440.3" y2="280.0" stroke="#000000"/>
<text x="440.3" y="296.0" font-size="13" text-anchor="middle">478</text>
<line x1="525.2" y1="274.0" x2="525.2" y2="280.0" stroke="#000000"/>
<text x="525.2" y="296.0" font-size="13" text-anchor="middle">480</text>
<line x1="610.0" y1="274.0" x2="610.0" y2="280.0" stroke="#000000"/>
<text x="610.0" y="296.0" font-size="13" text-anchor="middle">482</text>
<line x1="694.8" y1="274.0" x2="694.8" y2="280.0" stroke="#000000"/>
<text x="694.8" y="296.0" font-size="13" text-anchor="middle">484</text>
<line x1="779.6" y1="274.0" x2="779.6" y2="280.0" stroke="#000000"/>
<text x="779.6" y="296.0" font-size="13" text-anchor="middle">486</text>
<line x1="864.5" y1="274.0" x2="864.5" y2="280.0" stroke="#000000"/>
<text x="864.5" y="296.0" font-size="13" text-anchor="middle">488</text>
<line x1="949.3" y1="274.0" x2="949.3" y2="280.0" stroke="#000000"/>
<text x="949.3" y="296.0" font-size="13" text-anchor="middle">490</text>
<line x1="1034.1" y1="274.0" x2="1034.1" y2="280.0" stroke="#000000"/>
<text x="1034.1" y="296.0" font-size="13" text-anchor="middle">492</text>
<line x1="1118.9" y1="274.0" x2="1118.9" y2="280.0" stroke="#000000"/>
<text x="1118.9" y="296.0" font-size="13" text-anchor="middle">494</text>
<text x="1160.0" y="316.0" font-size="13" text-anchor="end">frequency (MHz)</text>
<text x="60.0" y="376.0" font-size="13">Constellation:</text>
<rect x="160.0" y="364.0" width="16" height="16" fill="#fde725" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="182.0" y="376.0" font-size="13">16-QAM</text>
<rect x="244.0" y="364.0" width="16" height="16" fill="#5ec962" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="266.0" y="376.0" font-size="13">32-QAM</text>
<rect x="328.0" y="364.0" width="16" height="16" fill="#21918c" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="350.0" y="376.0" font-size="13">64-QAM</text>
<rect x="412.0" y="364.0" width="16" height="16" fill="#3b528b" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="434.0" y="376.0" font-size="13">128-QAM</text>
<rect x="504.0" y="364.0" width="16" height="16" fill="#440154" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="526.0" y="376.0" font-size="13">256-QAM</text>
<rect x="596.0" y="364.0" width="16" height="16" fill="#9e9e9e" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="618.0" y="376.0" font-size="13">other code</text>
<rect x="736.0" y="364.0" width="16" height="16" fill="#d62728" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="758.0" y="376.0" font-size="13">overlap</text>
<rect x="828.0" y="364.0" width="16" height="16" fill="#ffffff" fill-opacity="1" stroke="#d62728" stroke-width="2"/>
<text x="850.0" y="376.0" font-size="13">clashing</text>
<rect x="928.0" y="364.0" width="16" height="16" fill="#eeeeee" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="950.0" y="376.0" font-size="13">gap</text>
<rect x="988.0" y="364.0" width="16" height="16" fill="#f28e2b" fill-opacity="1" stroke="#666666" stroke-width="0.5"/>
<text x="1010.0" y="376.0" font-size="13">out of range</text>
</svg>
)svg";
  EXPECT_EQ(Plot("NAME = Kabel & Co\n474000, 6900, 256\n478000, 16\n490000, 64\n1900000\n"),
            golden);
}

}  // namespace
}  // namespace chantab::analysis
