#include "listing/listing_line.h"

#include <gtest/gtest.h>

#include <climits>

namespace chantab::listing {
namespace {

TEST(ListingLineTest, PadsEachFieldToItsWidthAfterTheSign) {
  struct Case {
    table::ChannelRecord record;  // frequency, index, symbol rate, code
    const char* line;
  };
  const Case cases[] = {
      {{474000, 0, 6875, 4}, "Record: 0000, 474000, 06875, 64"},
      {{50000, 0, 6875, 4}, "Record: 0000, 050000, 06875, 64"},
      {{0, 7, 1000, 2}, "Record: 0007, 000000, 01000, 16"},
      {{474000, -5, 6875, 6}, "Record: -0005, 474000, 06875, 256"},
      {{1234567, 12345, 49999, 5}, "Record: 12345, 1234567, 49999, 128"},
      {{INT32_MAX, INT32_MIN, 6875, 3}, "Record: -2147483648, 2147483647, 06875, 32"},
      {{-1, -999, -12, 2}, "Record: -0999, -000001, -00012, 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ListingLine(c.record), c.line);
  }
}

}  // namespace
}  // namespace chantab::listing
