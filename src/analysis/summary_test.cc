/*
 * Checks the summary's exact lines on a small line-up, from source text through compiling to
 * wording, and the refusal of a description without a name.
 */
#include "analysis/summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chantab::analysis {
namespace {

TEST(SummaryTest, CountsKindsBandsRasterAndIndexRuns) {
  // Two bands on an 8 MHz raster at offset 2 MHz, one stray frequency, a
  // block numbered from 100.
  std::optional<LineupSummary> summary = SummariseDescription(
      "NAME = Riverside\n"
      "114000, 6900, 64\n122000\n130000, 256\n"
      "602000, 6875, 256, 100\n610000\n615000\n");
  // Must be an ASSERT: the next statement dereferences the optional.
  ASSERT_TRUE(summary);
  // 122000 carries over 64 from the line before, hence 64-QAM x2; the symbol rates tie at three,
  // so the lower one comes first.
  EXPECT_EQ(SummaryLines(*summary),
            (std::vector<std::string>{
                "name: \"Riverside\"", "records: 6", "constellations: 256-QAM x4, 64-QAM x2",
                "symbol rates: 6875 kS/s x3, 6900 kS/s x3",
                "bands: 114000-130000 kHz (3 records), 602000-615000 kHz (3 records)",
                "raster: 8000 kHz steps at offset 2000 kHz (5 of 6 frequencies)",
                "indexes: 0-2, 100-102; gaps 3-99"}));
  EXPECT_FALSE(SummariseDescription("330000, 6900\n")) << "no name: chantab stops";
}

}  // namespace
}  // namespace chantab::analysis
