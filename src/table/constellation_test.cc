#include "table/constellation.h"

#include <gtest/gtest.h>

#include <climits>

namespace chantab::table {
namespace {

TEST(ConstellationTest, EachSizeHasItsCodeAndBack) {
  struct Case {
    std::int32_t size;
    std::uint8_t code;
  };
  const Case cases[] = {{16, 2}, {32, 3}, {64, 4}, {128, 5}, {256, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(ConstellationCode(c.size), c.code);
    EXPECT_EQ(ConstellationSize(c.code), c.size);
  }
}

TEST(ConstellationTest, OtherValuesAndCodesHaveNone) {
  for (std::int32_t value : {0, 4, 8, 15, 17, 48, 512, -16, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ConstellationCode(value), std::nullopt);
  }
  for (int code : {0, 1, 7, 8, 255}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ConstellationSize(static_cast<std::uint8_t>(code)), 0);
  }
}

}  // namespace
}  // namespace chantab::table
