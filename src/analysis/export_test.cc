/*
 * Compiles small descriptions, decodes the tables and exports them, checking both the text and the
 * warnings. Several tests change the decoded table by hand, to reach names, indexes and fields
 * that a description cannot give. Where something has to survive the round trip, the exported text
 * goes back through ReadScanTable and sometimes DescribeScans, so these tests also hold export and
 * import to each other.
 */
#include "analysis/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "analysis/import.h"
#include "testing/compiled_table.h"

namespace chantab::analysis {
namespace {

using ::testing::ElementsAre;

// A record without a frequency first, then three channels.
const char kLineup[] = "NAME = Net\n6900\n474000, 256\n482000, 16, 6875\n490000, 5\n";
// The first record has no frequency and so no line here, but its symbol rate 6900 carries over to
// the first channel. The 5 in the last line of kLineup is an index, so that channel keeps 6875 and
// QAM16 from the one before.
const char kChannelLines[] =
    "# table name: \"Net\"\n"
    "C 474000000 6900000 NONE QAM256\n"
    "C 482000000 6875000 NONE QAM16\n"
    "C 490000000 6875000 NONE QAM16\n";

using testing::CompiledTable;

// The block headers run 1, 2, 5: the skipped record keeps index 0 for itself and the channels are
// not renumbered.
TEST(ExportTest, WritesEachChannelInBothFormatsAndSkipsRecordsWithoutFrequency) {
  table::DecodedTable table = table::DecodeTable(CompiledTable(kLineup));
  ScanExport dvbv5 = ExportTable(table, ScanFormat::kDvbv5);
  EXPECT_EQ(dvbv5.text,
            "# table name: \"Net\"\n"
            "[index 1]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 474000000\n"
            "\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/256\n"
            "\tINVERSION = AUTO\n\n"
            "[index 2]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 482000000\n"
            "\tSYMBOL_RATE = 6875000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/16\n"
            "\tINVERSION = AUTO\n\n"
            "[index 5]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 490000000\n"
            "\tSYMBOL_RATE = 6875000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/16\n"
            "\tINVERSION = AUTO\n\n");
  EXPECT_THAT(dvbv5.warnings, ElementsAre("record 0 (index 0) has no frequency: skipped"));

  ScanExport channel = ExportTable(table, ScanFormat::kChannel);
  EXPECT_EQ(channel.text, kChannelLines);
  // Equal because the one warning is about a missing frequency, which no format can carry.
  EXPECT_EQ(channel.warnings, dvbv5.warnings);

  // import reads both back to the channels and the name, and the dvbv5
  // blocks to the record indexes.
  ScanTable scan = ReadScanTable("export", dvbv5.text);
  // The fourth value of each channel is the record index, read from the block header.
  EXPECT_THAT(scan.channels,
              ElementsAre(ScanChannel{474000, 6900, 256, 1}, ScanChannel{482000, 6875, 16, 2},
                          ScanChannel{490000, 6875, 16, 5}));
  EXPECT_EQ(scan.name, "Net");
  EXPECT_THAT(scan.warnings, ::testing::IsEmpty());
  scan = ReadScanTable("export", channel.text);
  // Without a fourth value, as the one-line format has no place for an index.
  EXPECT_THAT(scan.channels,
              ElementsAre(ScanChannel{474000, 6900, 256}, ScanChannel{482000, 6875, 16},
                          ScanChannel{490000, 6875, 16}));
  EXPECT_EQ(scan.name, "Net");
  EXPECT_THAT(scan.warnings, ::testing::IsEmpty());
}

// The name has to come back from import byte for byte, whatever it holds, in both formats.
TEST(ExportTest, WritesTheNameAsAQuotedTextThatKeepsEveryByte) {
  struct Case {
    const char* name;
    std::string table_name;
    std::string comment;
  };
  // A backslash is doubled so that the four characters \xe9 in a name stay apart from the single
  // byte E9, which is itself written as \xe9. Valid UTF-8 letters stand as they are, but a byte
  // order mark is spelled out, as are control bytes such as the tab. The quotes keep blanks at the
  // ends visible.
  const Case cases[] = {
      {"words_of_a_note", "Cable Scan", R"(# table name: "Cable Scan")"},
      {"address", "<Croatia, B.net, http://www.bnet.hr/>",
       R"(# table name: "<Croatia, B.net, http://www.bnet.hr/>")"},
      {"quote_and_backslash", R"(A"B\C)", R"(# table name: "A\"B\\C")"},
      {"text_of_an_escape", R"(N\xe9t)", R"(# table name: "N\\xe9t")"},
      {"latin_1", "N\xE9t", R"(# table name: "N\xe9t")"},
      {"utf_8", "N\xC3\xA9t", "# table name: \"N\xC3\xA9t\""},
      {"blanks_at_the_ends", " TV\t", R"(# table name: " TV\x09")"},
      {"controls_and_byte_order_mark", "\xEF\xBB\xBF\x1B[1m\x1A;",
       R"(# table name: "\xef\xbb\xbf\x1b[1m\x1a;")"},
      {"empty", "", R"(# table name: "")"},
  };
  // Only the name of this table is replaced in the loop, which allows names that no NAME line
  // gives, such as the empty one.
  table::DecodedTable table = table::DecodeTable(CompiledTable("NAME = x\n474000\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.name = c.table_name;
    for (ScanFormat format : {ScanFormat::kDvbv5, ScanFormat::kChannel}) {
      std::string text = ExportTable(table, format).text;
      // The channels are the same in every case, so only the comment on the first line is
      // compared.
      EXPECT_EQ(text.substr(0, text.find('\n')), c.comment);
      EXPECT_EQ(ReadScanTable("x", text).name, c.table_name);
    }
  }
}

// An index that breaks the count where no description line could set it
// comes only from a table chantab did not write; import follows the count
// there, and export says so.
TEST(ExportTest, WarnsAboutEachIndexThatImportDoesNotKeep) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> indexes;
    std::vector<std::string> warnings;
  };
  const std::string no_line =
      " has an index that no description line sets (only below 1000 and no constellation "
      "size): import gives the channel index ";
  // In the first case 7 and 999 break the count, but a description line can set them, and 1000 is
  // simply the next after 999. In {0, 64, 65} the count stands at 1 when 64 arrives, and import
  // gives 1; 65 then breaks the count too, but a line can set it. In {1000, 1001, 5} the expected
  // indexes are 0 and 1, so both are reported, and 5 is kept.
  const Case cases[] = {
      {"counted and set", {0, 1, 7, 8, 999, 1000, 1001}, {}},
      {"1000 first", {1000}, {"record 0 (index 1000)" + no_line + "0"}},
      {"a constellation size", {0, 64, 65}, {"record 1 (index 64)" + no_line + "1"}},
      {"the count goes on from the index import gives",
       {1000, 1001, 5},
       {"record 0 (index 1000)" + no_line + "0", "record 1 (index 1001)" + no_line + "1"}},
      {"the largest index", {2147483647}, {"record 0 (index 2147483647)" + no_line + "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A description with a name alone gives a table without records, so the case's indexes are the
    // only ones.
    table::DecodedTable table = table::DecodeTable(CompiledTable("NAME = N\n"));
    for (std::int32_t index : c.indexes) {
      // Everything but the index is the same and fits the formats, so only the index can cause a
      // warning.
      table.records.push_back({474000, index, 6900, 6});
    }
    ScanExport dvbv5 = ExportTable(table, ScanFormat::kDvbv5);
    EXPECT_EQ(dvbv5.warnings, c.warnings);
    // These warnings do not mean a skipped record: every channel is still written.
    EXPECT_EQ(dvbv5.channels, c.indexes.size());
    // What import makes of it: the indexes that export did not warn about.
    ScanTable scan = ReadScanTable("x", dvbv5.text);
    ImportedDescription imported = DescribeScans("N", {scan});
    // Holds export's forecast against what import does: one warning there for each one here.
    EXPECT_EQ(imported.warnings.size(), c.warnings.size());
    // The one-line format carries no index that could be lost, so the same table exports without
    // warnings.
    EXPECT_TRUE(ExportTable(table, ScanFormat::kChannel).warnings.empty());
  }
}

// Each limit is tried from both sides, and the symbol rate and the constellation are each put out
// of range alone.
TEST(ExportTest, KeepsEachFormatsFrequencyRangeAndSkipsTheRest) {
  // A table chantab writes may hold any frequency from 50000 to 2147483647
  // kHz; the DVB tools read 32 bits of hertz, and write the one-line format's
  // frequency signed.
  table::DecodedTable table = table::DecodeTable(CompiledTable("NAME = N\n474000\n"));
  // Copied before the loop below replaces the table's records.
  table::ChannelRecord good = table.records.front();
  struct Case {
    const char* name;
    ScanFormat format;
    std::int32_t frequency;  // or 0: another field is off
    std::int32_t symbol_rate;
    std::uint8_t constellation_code;
    std::string line;  // the record's line in the channel format, or the warning
  };
  const char dvbv5_range[] = " kHz, outside the 50000 to 4294967 kHz of the dvbv5 format";
  const char channel_range[] = " kHz, outside the 50000 to 2147483 kHz of the channel format";
  // For the one-line format 2147483 kHz is the last to fit, since 2147484000 Hz is more than
  // 2147483647. 5000000 kHz is a frequency chantab can write, yet too high for either format. A
  // negative frequency is not taken for a missing one: it is reported as outside the range.
  const Case cases[] = {
      {"below_both", ScanFormat::kDvbv5, 49999, 6875, 4,
       std::string("record 0 (index 0) has frequency 49999") + dvbv5_range},
      {"lowest", ScanFormat::kChannel, 50000, 6875, 4, "C 50000000 6875000 NONE QAM64"},
      {"channel_top", ScanFormat::kChannel, 2147483, 6875, 4, "C 2147483000 6875000 NONE QAM64"},
      {"past_channel_top", ScanFormat::kChannel, 2147484, 6875, 4,
       std::string("record 0 (index 0) has frequency 2147484") + channel_range},
      {"dvbv5_top", ScanFormat::kDvbv5, 4294967, 6875, 4, "\tFREQUENCY = 4294967000"},
      {"past_dvbv5_top", ScanFormat::kDvbv5, 4294968, 6875, 4,
       std::string("record 0 (index 0) has frequency 4294968") + dvbv5_range},
      {"written_by_chantab", ScanFormat::kDvbv5, 5000000, 6875, 4,
       std::string("record 0 (index 0) has frequency 5000000") + dvbv5_range},
      {"negative", ScanFormat::kChannel, -474000, 6875, 4,
       std::string("record 0 (index 0) has frequency -474000") + channel_range},
      {"symbol_rate", ScanFormat::kChannel, 474000, 0, 4,
       "record 0 (index 0) has symbol rate 0 kS/s, which no description sets"},
      {"constellation", ScanFormat::kDvbv5, 474000, 6875, 7,
       "record 0 (index 0) has constellation code 7, which is no constellation size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case; the index stays 0, which the expected warnings name.
    table::ChannelRecord record = good;
    record.frequency = c.frequency;
    record.symbol_rate = c.symbol_rate;
    record.constellation_code = c.constellation_code;
    table.records = {record};
    ScanExport exported = ExportTable(table, c.format);
    // The expected text tells the two outcomes apart: one that begins with "record" is a warning,
    // and then nothing but the name comment may be written.
    if (c.line.starts_with("record")) {
      EXPECT_EQ(exported.text, "# table name: \"N\"\n");
      EXPECT_THAT(exported.warnings, ElementsAre(c.line + ": skipped"));
    } else {
      // The line ends on both sides make this match a whole line, so a number with extra digits
      // does not pass.
      EXPECT_NE(exported.text.find("\n" + c.line + "\n"), std::string::npos) << exported.text;
      EXPECT_THAT(exported.warnings, ::testing::IsEmpty());
    }
  }
}

}  // namespace
}  // namespace chantab::analysis
