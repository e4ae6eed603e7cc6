/*
 * Checks a record's listing line against text worked out apart from the formatter. The first test
 * compares whole lines written by hand, which pin the order of the fields and the place of the
 * sign. The second builds its expected text with Padded and puts one value in all three number
 * fields, then walks the constellation codes with the other fields held fixed.
 */
#include "listing/listing_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace chantab::listing {
namespace {

TEST(ListingLineTest, PadsEachFieldToItsWidthAfterTheSign) {
  struct Case {
    table::ChannelRecord record;  // frequency, index, symbol rate, code
    const char* line;
  };
  // The record starts with the frequency but the line with the index, so {0, 7, 1000, 2} is listed
  // as "0007, 000000, 01000, 16".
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

// The rule read plainly: the sign, then the digits padded to `min_digits`.
std::string Padded(std::int64_t value, std::size_t min_digits) {
  // The 64-bit type matters here: INT32_MIN negates to 2147483648, which an int32 cannot hold.
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < min_digits) {
    digits.insert(0, min_digits - digits.size(), '0');
  }
  return (value < 0 ? "-" : "") + digits;
}

TEST(ListingLineTest, EveryDigitCountInEveryField) {
  std::vector<std::int32_t> values = {0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (std::int64_t value : {power - 1, power, power + 1, 5 * power}) {
      // At a power of 1000000000, five times it is past INT32_MAX and is left out; the other three
      // fit and go in with both signs.
      if (value <= INT32_MAX) {
        values.push_back(static_cast<std::int32_t>(value));
        values.push_back(static_cast<std::int32_t>(-value));
      }
    }
  }
  for (std::int32_t value : values) {
    SCOPED_TRACE(value);
    const table::ChannelRecord record{value, value, value, 4};
    EXPECT_EQ(ListingLine(record), "Record: " + Padded(value, 4) + ", " + Padded(value, 6) + ", " +
                                       Padded(value, 5) + ", 64");
  }
  // The constellation size of each code, and 0 for a code outside them.
  const std::pair<std::uint8_t, const char*> sizes[] = {{0, "0"},   {1, "0"},  {2, "16"},
                                                        {3, "32"},  {4, "64"}, {5, "128"},
                                                        {6, "256"}, {7, "0"},  {255, "0"}};
  for (const auto& [code, size] : sizes) {
    EXPECT_EQ(ListingLine({1, 2, 3, code}), std::string("Record: 0002, 000001, 00003, ") + size);
  }
}

}  // namespace
}  // namespace chantab::listing
