#include "inspect/plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "inspect/compile.h"

namespace chantab::inspect {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Plot(const std::string& description) {
  Compiled compiled = CompileInMemory(description);
  EXPECT_EQ(compiled.status, 0);
  return PlotTable(table::DecodeTable(compiled.table.value_or("")));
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

}  // namespace
}  // namespace chantab::inspect
