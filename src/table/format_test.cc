#include "table/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace chantab::table {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) {
    bytes += static_cast<char>(value);
  }
  return bytes;
}

TEST(FormatTest, HeaderBlockAIsConstant) {
  std::string expected(128, '\0');
  expected[0] = 1;
  expected[100] = 0x40;
  EXPECT_EQ(EncodeHeaderBlockA(), expected);
}

TEST(FormatTest, HeaderBlockBCarriesTheName) {
  std::string expected(124, '\0');
  expected[8] = '\xF1';
  expected[9] = 'A';
  expected[76] = 0x08;
  expected[77] = 0x01;
  expected[96] = 0x40;
  expected[116] = 0x07;
  EXPECT_EQ(EncodeHeaderBlockB("A"), expected);
}

TEST(FormatTest, NameFieldKeepsBytesAndStopsAtAZeroByte) {
  const std::string longest(64, 'n');
  std::string block = EncodeHeaderBlockB(longest);
  EXPECT_EQ(block.substr(9, 64), longest);
  EXPECT_EQ(block[73], '\0');

  block = EncodeHeaderBlockB("ab\xe9\n\x1a");
  EXPECT_EQ(block.substr(9, 6), std::string("ab\xe9\n\x1a\0", 6));

  block = EncodeHeaderBlockB(std::string("ab\0cd", 5));
  EXPECT_EQ(block.substr(9, 64), std::string("ab") + std::string(62, '\0'));
  EXPECT_EQ(DecodeName(block), "ab");
}

TEST(FormatTest, InitialRecordBytesArePinned) {
  RecordBytes bytes = EncodeRecord(ChannelRecord{});
  EXPECT_EQ(std::string(bytes.data(), bytes.size()),
            Bytes({0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0,
                   0, 0, 0, 0, 0, 0, 0xDB, 0x1A, 0, 0, 4, 1, 0, 0, 0, 0, 0,    0}));
}

TEST(FormatTest, RecordFieldsAreLittleEndianTwosComplement) {
  ChannelRecord record{0x12345678, -2, 6900, 6};
  RecordBytes bytes = EncodeRecord(record);
  std::string text(bytes.data(), bytes.size());
  EXPECT_EQ(text.substr(8, 4), Bytes({0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(text.substr(20, 4), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(text.substr(24, 4), Bytes({0xF4, 0x1A, 0, 0}));
  EXPECT_EQ(text[28], 6);
  EXPECT_EQ(DecodeRecord(text), record);

  ChannelRecord extremes{INT32_MAX, INT32_MIN, 1000, 2};
  bytes = EncodeRecord(extremes);
  EXPECT_EQ(DecodeRecord(std::string_view(bytes.data(), bytes.size())), extremes);
}

}  // namespace
}  // namespace chantab::table
