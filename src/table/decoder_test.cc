#include "table/decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::table {
namespace {

// A table written byte by byte from the layout, not by the encoder: name "AB",
// one record with frequency 474000, index 5, symbol rate 6900, 256-QAM.
std::string HandMadeTable() {
  std::string file(252 + 36, '\0');
  file[0] = 1;
  file[100] = 0x40;
  file[128 + 8] = '\xF1';
  file[128 + 9] = 'A';
  file[128 + 10] = 'B';
  file[128 + 76] = 0x08;
  file[128 + 77] = 0x01;
  file[128 + 96] = 0x40;
  file[128 + 116] = 0x07;
  const std::string record(
      "\0\0\0\0\0\0\0\0\x90\x3B\x07\0\0\0\0\0\x40\0\0\0\x05\0\0\0"
      "\xF4\x1A\0\0\x06\x01\0\0\0\0\0\0",
      36);
  file.replace(252, 36, record);
  return file;
}

TEST(DecoderTest, DecodesHeaderAndRecords) {
  DecodedTable table = DecodeTable(HandMadeTable());
  EXPECT_TRUE(table.whole_header);
  EXPECT_EQ(table.name, "AB");
  ASSERT_EQ(table.records.size(), 1u);
  EXPECT_EQ(table.records[0], (ChannelRecord{474000, 5, 6900, 6}));
  EXPECT_TRUE(table.foreign_bytes.empty());
  EXPECT_EQ(table.stray_bytes, 0u);
}

TEST(DecoderTest, FindsTheFirstByteTheEncoderWouldNotWrite) {
  struct Case {
    const char* name;
    std::size_t offset;  // in the file
    char value;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"block A fixed field", 100, 0x41, 0x40},
      {"block A zero byte", 127, 0x01, 0x00},
      {"block B fixed field", 128 + 116, 0x08, 0x07},
      {"bytes after the name's terminator", 128 + 12, 'X', 0x00},
      {"record fixed field", 252 + 16, 0x41, 0x40},
      {"record flag byte", 252 + 29, 0x02, 0x01},
      {"record zero byte", 252 + 35, 0x09, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = HandMadeTable();
    file[c.offset] = c.value;
    DecodedTable table = DecodeTable(file);
    ASSERT_EQ(table.foreign_bytes.size(), 1u);
    EXPECT_EQ(table.foreign_bytes[0].offset, c.offset);
    EXPECT_EQ(table.foreign_bytes[0].found, static_cast<std::uint8_t>(c.value));
    EXPECT_EQ(table.foreign_bytes[0].expected, c.expected);
  }
}

TEST(DecoderTest, ReportsOnlyTheFirstForeignByteOfARecord) {
  std::string file = HandMadeTable();
  file[252 + 30] = 1;
  file[252 + 2] = 1;
  DecodedTable table = DecodeTable(file);
  ASSERT_EQ(table.foreign_bytes.size(), 1u);
  EXPECT_EQ(table.foreign_bytes[0].offset, 252u + 2);
}

TEST(DecoderTest, CountsBytesThatMakeNoWholeRecord) {
  struct Case {
    std::size_t size;
    bool whole_header;
    std::size_t records;
    std::size_t stray;
  };
  for (const Case& c : {Case{0, false, 0, 0}, Case{251, false, 0, 251}, Case{252, true, 0, 0},
                        Case{252 + 35, true, 0, 35}, Case{252 + 36 + 5, true, 1, 5}}) {
    SCOPED_TRACE(c.size);
    std::string file = HandMadeTable();
    file.resize(c.size, '\0');
    DecodedTable table = DecodeTable(file);
    EXPECT_EQ(table.whole_header, c.whole_header);
    EXPECT_EQ(table.records.size(), c.records);
    EXPECT_EQ(table.stray_bytes, c.stray);
  }
}

}  // namespace
}  // namespace chantab::table
