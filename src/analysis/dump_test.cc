/*
 * Checks that a table file turned back into text loses nothing. Most tests compile a small
 * line-up, decode it and dump it, and the description tests compile the dumped text again to
 * compare the bytes. To reach states no description can produce, single bytes of a compiled table
 * are overwritten at fixed file offsets, so these offsets depend on the table layout. The listing
 * is held against what the compiler itself prints.
 */
#include "analysis/dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "driver/compile_in_memory.h"
#include "table/format.h"
#include "testing/compiled_table.h"

namespace chantab::analysis {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Makes four records with indexes 0, 1, 7 and 8, so 252 + 4 * 36 = 396 bytes. The last line
// repeats 498000 only to add a record: it differs from the one before just in the counted index,
// which makes DescribeTable write a number that changes nothing.
const char kLineup[] = "NAME = Net\n474000, 6900, 256\n482000\n; gap\n498000, 64, 7\n498000\n";

using testing::CompiledTable;

void Put32(std::string& file, std::size_t offset, std::uint32_t value) {
  // Writes the lowest byte first: 4000 is 0xFA0 and becomes A0 0F 00 00.
  for (int i = 0; i < 4; ++i) {
    file[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  }
}

TEST(DumpTest, WritesOnlyTheValuesThatChange) {
  table::DecodedTable table = table::DecodeTable(CompiledTable(kLineup));
  ASSERT_THAT(InexpressibleParts(table), IsEmpty());
  // The third record goes from 256 back to 64 and jumps to index 7, so both numbers are on its
  // line; 6900 still carries over and is not repeated.
  EXPECT_EQ(DescribeTable(table, "Tavro.dat"),
            "; Tavro.dat as a description file, written by chantab-inspect dump.\n"
            "; chantab compiles it to the same 396 bytes. Each line gives only what changes\n"
            "; from the record before: frequency (kHz), symbol rate (kS/s),\n"
            "; constellation size, record index.\n"
            "NAME = Net\n"
            "474000, 6900, 256\n"
            "482000\n"
            "498000,   64,   7\n"
            "498000\n");
}

TEST(DumpTest, CompilesBackWhateverPathTheHeaderQuotes) {
  const std::string bytes = CompiledTable(kLineup);
  const table::DecodedTable table = table::DecodeTable(bytes);
  // The path lands in a comment of the description, so line breaks, a zero byte, bytes that are
  // not UTF-8 or great length must not end that comment early or spoil the compile. The length 4
  // is given because the literal holds a zero byte.
  const std::string sources[] = {
      std::string(100, '\t') + ".dat",
      std::string(300, 'd') + "/Tavro.dat",
      "dir/" + std::string(120, '\xFC') + ".dat",
      "dir/" + std::string(80, '\xE2') + std::string(80, ';') + ".dat",
      std::string("\r\n\x1a\0", 4) + std::string(250, '\x7F'),
      std::string(200, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" +
          std::string(50, 'b'),
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source.substr(0, 40));
    EXPECT_EQ(CompiledTable(DescribeTable(table, source)), bytes);
  }
}

TEST(DumpTest, KeepsATrailingBlankOfTheNameWithAZeroByte) {
  // The length 21 keeps the zero byte inside the string. The stored name ends there, so the "x"
  // after it is not stored; the dump writes "." in that place and still gives the same bytes.
  std::string bytes = CompiledTable(std::string("NAME = Net \0x\n474000\n", 21));
  table::DecodedTable table = table::DecodeTable(bytes);
  ASSERT_EQ(table.name, "Net ");
  ASSERT_THAT(InexpressibleParts(table), IsEmpty());
  std::string text = DescribeTable(table, "t");
  EXPECT_EQ(CompiledTable(text), bytes);
  EXPECT_THAT(text, HasSubstr("; The name ends in a blank, which a NAME line would trim"));
}

TEST(DumpTest, NamesEachPartNoDescriptionCanGive) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint32_t value;  // 4 bytes, but 1 byte at offsets 137, 138 and 280
    const char* problem;
  };
  // Records start at 252, 288, 324, 360; fields at +8, +20, +24, +28.
  const Case cases[] = {
      {"frequency below 50000", 288 + 8, 4000,
       "record 1, file offset 296: frequency 4000 is below 50000 and not carried over: no line "
       "can set it"},
      {"frequency 0 after one was given", 324 + 8, 0,
       "record 2, file offset 332: frequency 0 is below 50000 and not carried over: no line can "
       "set it"},
      {"record index 1000", 252 + 20, 1000,
       "record 0, file offset 272: record index 1000 is not the previous index plus 1, and no "
       "line can set it"},
      {"record index that is a constellation size", 288 + 20, 64,
       "record 1, file offset 308: record index 64 is not the previous index plus 1, and no line "
       "can set it"},
      {"symbol rate too high", 252 + 24, 60000,
       "record 0, file offset 276: symbol rate 60000 is outside 1000 to 49999 and not carried "
       "over: no line can set it"},
      {"constellation code 7", 252 + 28, 7,
       "record 0, file offset 280: constellation code 7 is not one of 2 to 6: no line can set "
       "it"},
      {"fixed field of a record", 288 + 16, 0x41,
       "record 1, file offset 304: 0x41 where chantab "
       "writes 0x40"},
      {"name that begins with a blank", 137, ' ',
       "header block B, file offset 137: the table name begins with a blank, which a NAME line "
       "trims"},
      {"name with a semicolon", 138, ';',
       "header block B, file offset 138: the table name holds ;, which no NAME line can carry"},
  };
  const std::string compiled = CompiledTable(kLineup);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = compiled;
    if (c.offset == 137 || c.offset == 138 || c.offset == 280) {
      file[c.offset] = static_cast<char>(c.value);
    } else {
      Put32(file, c.offset, c.value);
    }
    // ElementsAre also demands that nothing else is reported. After index 1000 in record 0 the
    // next index is 1, which no longer counts on but can be set by a line, so record 1 raises no
    // problem.
    EXPECT_THAT(InexpressibleParts(table::DecodeTable(file)), ElementsAre(c.problem));
  }
}

TEST(DumpTest, ListsRecordsExactlyAsTheCompiler) {
  Compiled compiled = CompileInMemory(kLineup, true);
  ASSERT_EQ(compiled.status, 0);
  // The reference is the output of a compile run with the listing, so the text must agree to the
  // byte, including the line ends.
  EXPECT_EQ(ListTable(table::DecodeTable(*compiled.table)), compiled.output);
}

TEST(DumpTest, WritesJsonFromWhichTheBytesComeBack) {
  std::string file = CompiledTable("NAME = \"Z\xC3\xBCri\"\n474000, 6900, 256\n482000, 5\n");
  // Byte 28 of record 1, at offset 316. With no size for code 9 the JSON gives null, and only the
  // code beside it keeps the value.
  file[288 + 28] = 9;  // a code no constellation size has
  EXPECT_EQ(TableAsJson(table::DecodeTable(file)),
            "{\n"
            "  \"name\": \"\\\"Z\xC3\xBCri\\\"\",\n"
            "  \"records\": [\n"
            "    {\"index\": 0, \"frequency_khz\": 474000, \"symbol_rate_ksps\": 6900, "
            "\"constellation\": 256},\n"
            "    {\"index\": 5, \"frequency_khz\": 482000, \"symbol_rate_ksps\": 6900, "
            "\"constellation\": null, \"constellation_code\": 9}\n"
            "  ]\n"
            "}\n");
  // The Latin-1 reading of "Z\xFC" is the UTF-8 name "Z\xC3\xBC": the bytes differ.
  EXPECT_EQ(TableAsJson(table::DecodeTable(CompiledTable("NAME = Z\xFC\n"))),
            "{\n  \"name\": \"Z\xC3\xBC\",\n  \"name_hex\": \"5afc\",\n  \"records\": []\n}\n");
  EXPECT_EQ(TableAsJson(table::DecodeTable(CompiledTable("NAME = E\n"))),
            "{\n  \"name\": \"E\",\n  \"records\": []\n}\n");
}

TEST(DumpTest, NotesWhatAListingShowsWithoutAWord) {
  std::string file = CompiledTable(kLineup);
  EXPECT_THAT(ReadBackNotes(table::DecodeTable(file)), IsEmpty());
  // Changes a header byte, for which no note is expected: the single note below is about the
  // constellation code at 324 + 28 = 352.
  file[0] = 2;
  file[324 + 28] = 1;
  EXPECT_THAT(ReadBackNotes(table::DecodeTable(file)),
              ElementsAre("record 2, file offset 352: constellation code 1 has no constellation "
                          "size, which the listing gives as 0"));
}

}  // namespace
}  // namespace chantab::analysis
