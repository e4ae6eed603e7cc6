#include "inspect/plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "testing/compiled_table.h"

namespace chantab::inspect {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Plot(const std::string& description) {
  return PlotTable(table::DecodeTable(testing::CompiledTable(description)));
}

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
  for (const char* label : {">0</text>", ">1</text>", ">2</text>"}) {
    EXPECT_THAT(svg, HasSubstr(label));
  }
  EXPECT_THAT(svg, HasSubstr("3 channels from 474 to 490 MHz"));
}

TEST(PlotTest, MarksOverlapsButNotNeighbours) {
  // Blocks 8 MHz apart touch; 4 MHz apart they overlap.
  EXPECT_EQ(Count(Plot("NAME = N\n474000\n482000\n490000\n"), "class=\"overlap\""), 0);
  std::string svg = Plot("NAME = N\n474000\n478000\n490000\n490000\n");
  EXPECT_EQ(Count(svg, "class=\"overlap\""), 2);
}

TEST(PlotTest, CountsRecordsWithoutAFrequency) {
  std::string svg = Plot("NAME = N\n6900\n474000\n");
  EXPECT_EQ(Count(svg, "class=\"channel\""), 1);
  EXPECT_THAT(svg, HasSubstr("1 record without a frequency is not drawn"));
  EXPECT_THAT(Plot("NAME = N\n"), Not(HasSubstr("class=\"channel\"")));
}

std::string PlotRecords(std::vector<table::ChannelRecord> records, std::string name = "N") {
  table::DecodedTable table;
  table.whole_header = true;
  table.name = std::move(name);
  table.records = std::move(records);
  return PlotTable(table);
}

std::vector<double> ChannelWidths(const std::string& svg) {
  std::vector<double> widths;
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
    std::vector<table::ChannelRecord> records;
    std::ptrdiff_t overlaps;
  };
  const Case cases[] = {
      // 3450 kS/s occupy 3.97 MHz: channels 4 MHz apart do not overlap.
      {"narrow channels 4 MHz apart",
       {{306000, 0, 3450, 4}, {310000, 1, 3450, 4}, {314000, 2, 3450, 4}},
       0},
      {"6900 kS/s 8 MHz apart", {{474000, 0, 6900, 6}, {482000, 1, 6900, 6}}, 0},
      {"6900 kS/s 4 MHz apart", {{474000, 0, 6900, 6}, {478000, 1, 6900, 6}}, 1},
      {"a symbol rate no line can give is 8 MHz wide",
       {{474000, 0, 0, 6}, {477000, 1, 3450, 6}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Count(PlotRecords(c.records), "class=\"overlap\""), c.overlaps);
  }
}

TEST(PlotTest, FitsTheBandToTheChannelsAndMarksTheRest) {
  struct Case {
    const char* name;
    std::vector<table::ChannelRecord> records;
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
  const Case cases[] = {
      {"latin1_byte", "N\xe9t", "N\\xe9t"},
      {"utf8", "Kan\xc3\xa4le & Co", "Kan\xc3\xa4le &amp; Co"},
      {"control_byte", "A\x7f" "B", "A\\x7fB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string svg = PlotRecords({{474000, 0, 6900, 6}}, c.table_name);
    EXPECT_THAT(svg, HasSubstr("<title>" + c.title + "</title>"));
    EXPECT_THAT(svg, HasSubstr("xml:space=\"preserve\">" + c.title + "</text>"));
  }
}

TEST(PlotTest, WideTitlesFitAndTheFullNameStaysInTheTitleElement) {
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
  svg = PlotRecords({{474000, 0, 6900, 6}}, wider);
  EXPECT_THAT(svg, HasSubstr("<title>" + std::string(100, 'W') + "&amp;</title>"));
  ASSERT_TRUE(std::regex_search(svg, title,
                                std::regex("font-size=\"([0-9.]+)\" font-weight=\"bold\" "
                                           "xml:space=\"preserve\">(W+)\xE2\x80\xA6<")));
  EXPECT_LE(std::stod(title[1]) * 1.1 * static_cast<double>(title[2].length() + 1), 1100);
  EXPECT_THAT(PlotRecords({}, "Net"),
              HasSubstr("font-size=\"22.0\" font-weight=\"bold\" xml:space=\"preserve\">Net<"));
}

}  // namespace
}  // namespace chantab::inspect
