/*
 * Pins the class of numbers on both sides of each threshold, then checks how whole number lines
 * change a record.
 */
#include "description/classify.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace chantab::description {
namespace {

TEST(ClassifyTest, ValueAloneDecidesAtEveryThreshold) {
  using V = ValueClass;
  struct Case {
    std::int32_t value;
    V value_class;
  };
  // Each constellation size is checked with neighbours that are record indexes, which shows that
  // sizes match exactly and not as ranges. Negative numbers do not match by magnitude: -16 is an
  // index.
  const Case cases[] = {
      {15, V::kRecordIndex},    {16, V::kConstellation},    {17, V::kRecordIndex},
      {31, V::kRecordIndex},    {32, V::kConstellation},    {63, V::kRecordIndex},
      {64, V::kConstellation},  {65, V::kRecordIndex},      {127, V::kRecordIndex},
      {128, V::kConstellation}, {129, V::kRecordIndex},     {255, V::kRecordIndex},
      {256, V::kConstellation}, {257, V::kRecordIndex},     {0, V::kRecordIndex},
      {-1, V::kRecordIndex},    {-16, V::kRecordIndex},     {INT32_MIN, V::kRecordIndex},
      {999, V::kRecordIndex},   {1000, V::kSymbolRate},     {49999, V::kSymbolRate},
      {50000, V::kFrequency},   {INT32_MAX, V::kFrequency},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Classify(c.value), c.value_class);
  }
}

TEST(ApplyNumberLineTest, EachValueSetsItsFieldAndTheLastOfAClassWins) {
  table::ChannelRecord record;
  const std::vector<std::int32_t> first = {256, 3, 6900, 474000};
  ApplyNumberLine(first, record);
  EXPECT_EQ(record, (table::ChannelRecord{474000, 3, 6900, 6}));

  // Runs on the record left by the first line: 482000 replaces 474000 and 16 replaces 128, giving
  // code 2, while index 3 and symbol rate 6900 stay because this line has no value of their
  // classes.
  const std::vector<std::int32_t> repeated = {474000, 482000, 128, 16};
  ApplyNumberLine(repeated, record);
  EXPECT_EQ(record, (table::ChannelRecord{482000, 3, 6900, 2}));
}

}  // namespace
}  // namespace chantab::description
