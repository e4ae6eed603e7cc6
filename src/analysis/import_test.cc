/*
 * Feeds small scan tables, given as strings, through the import path: ReadScanTable picks out
 * channels, names and warnings, TableNameFor settles on one name, and DescribeScans writes the
 * description text. The last three tests also compile that text in memory and decode the table, so
 * the description is checked by what chantab makes of it and not by its wording alone. Each test
 * builds its own input and shares no state with the others. Line numbers in the expected warnings
 * count the lines inside the string literals from 1, so an input line added or removed shifts the
 * numbers after it.
 */
#include "analysis/import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/compile_in_memory.h"
#include "table/decoder.h"

namespace chantab::analysis {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ImportTest, ReadsKeyValueBlocksAndSkipsWhatTheTableCannotCarry) {
  // The second block has a name of its own in the header and CR LF line ends; neither may keep it
  // from being read, and no CR may end up in a value.
  const std::string text =
      "# Kabel Test\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 330000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tINNER_FEC = NONE\n"
      "\tMODULATION = QAM/256\n"
      "[Second mux]\r\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\r\n"
      "\tFREQUENCY = 113000000\r\n"
      "\tSYMBOL_RATE = 6875000\r\n"
      "\tMODULATION = QAM/64\r\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBT\n"
      "\tFREQUENCY = 474000000\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 338000500\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QAM/256\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 346000000\n"
      "\tSYMBOL_RATE = 50000000\n"
      "\tMODULATION = QAM/256\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 354000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QAM/AUTO\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 362000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QPSK\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 40000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 40000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QAM/16\n";
  ScanTable scan = ReadScanTable("net", text);
  EXPECT_EQ(scan.title, "Kabel Test");
  // ScanChannel's comparison covers index but not line, so these values also check that neither
  // header gave a record index, while the lines may stay unset.
  EXPECT_THAT(scan.channels,
              ElementsAre(ScanChannel{330000, 6900, 256}, ScanChannel{113000, 6875, 64}));
  EXPECT_THAT(
      scan.warnings,
      ElementsAre(
          "net:14: warning: entry skipped: delivery system DVBT is not DVB-C (DVBC/ANNEX_A)",
          "net:18: warning: entry skipped: frequency 338000500 is not a whole number of kHz",
          "net:24: warning: entry skipped: symbol rate 50000000 is outside 1000 to 49999 kS/s",
          "net:30: warning: entry skipped: modulation QAM/AUTO leaves the constellation open",
          "net:35: warning: entry skipped: modulation QPSK has no constellation size of 16 to 256",
          "net:36: warning: entry skipped: no MODULATION",
          "net:42: warning: entry skipped: frequency 40000000 is outside 50000 to 2147483647 kHz"));
}

// Fields count by position: 330000000 Hz becomes 330000 kHz and 6900000 becomes 6900 kS/s. The FEC
// field (NONE or 3/5) must be present but leaves no trace in the channel.
TEST(ImportTest, ReadsOneLineEntries) {
  const std::string text =
      "# freq sr fec mod\n"
      "C 330000000 6900000 NONE QAM256\n"
      "C 338000000 6875000 3/5 QAM128 # trailing comment\n"
      "T 474000000 8MHz 2/3 NONE QAM64 8k 1/4 NONE\n"
      "C 346000000 6900000 NONE AUTO\n"
      "C 354000000 6900000\n"
      "C2 0 0 0 362000000 6900000 NONE QAM256\n";
  ScanTable scan = ReadScanTable("dir/old", text);
  EXPECT_THAT(scan.channels,
              ElementsAre(ScanChannel{330000, 6900, 256}, ScanChannel{338000, 6875, 128}));
  // The first word is compared whole, so the "C2" entry is not taken for a C entry although it
  // begins with the same letter.
  EXPECT_THAT(
      scan.warnings,
      ElementsAre("dir/old:4: warning: entry skipped: \"T\" entries are not DVB-C",
                  "dir/old:5: warning: entry skipped: modulation AUTO leaves the constellation "
                  "open",
                  "dir/old:6: warning: entry skipped: a C entry needs frequency, symbol rate, FEC "
                  "and modulation",
                  "dir/old:7: warning: entry skipped: \"C2\" entries are not DVB-C"));
}

// Covers input that is odd but readable: a byte order mark before the first comment, keys in lower
// case, and a one-line entry straight after a block in the same text.
TEST(ImportTest, SaysWhatItSkipsInPlainWords) {
  const std::string text =
      "\xEF\xBB\xBF# Kabel Nord\n"
      "DELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "FREQUENCY = 330000000\n"
      "[CHANNEL]\n"
      "\tdelivery_system = dvbc/annex_ac\n"
      "\tfrequency = 330000000\n"
      "\tsymbol_rate = 6900000\n"
      "\tmodulation = QAM/256\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = -330000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QAM/64\n"
      "C \xFF\xFE 6900000 NONE QAM64\n";
  ScanTable scan = ReadScanTable("net", text);
  EXPECT_EQ(scan.title, "Kabel Nord");
  EXPECT_THAT(scan.channels, ElementsAre(ScanChannel{330000, 6900, 256}));
  EXPECT_THAT(
      scan.warnings,
      ElementsAre("net:2: warning: KEY = VALUE lines before any [CHANNEL] header are ignored",
                  "net:11: warning: entry skipped: frequency -330000000 is negative",
                  "net:14: warning: entry skipped: frequency \\xff\\xfe is not a whole "
                  "number"));
}

// Only the first comment with a letter or digit is judged as a title. In the date case that is
// "2008-06-22", so the file name is used and the "Kabel" comment below it is not tried.
TEST(ImportTest, NamesTheTableFitForANameLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string file;
    std::string table_name;
  };
  // A semicolon starts a comment in a description, so "Kabel; Wien" has to become "Kabel, Wien" to
  // survive on a NAME line. In the last case 63 letters and a two-byte character make 65 bytes;
  // cutting at 64 would split the character, so it goes as a whole and 63 bytes remain.
  const Case cases[] = {
      {"first comment with words", "#----\n#\n# Kabel; Wien\n# more\n", "x", "Kabel, Wien"},
      {"provider line wins", "# generated by a scanner\n# location and provider: Town Net\n", "x",
       "Town Net"},
      {"file name without a comment", "C 330000000 6900000 NONE QAM256\n", "/usr/share/at-Vienna",
       "at-Vienna"},
      {"a date names no network", "# 2008-06-22\n# Kabel\n", "de-Muenchen", "de-Muenchen"},
      {"column heads name no network", "# freq sr fec mod\n", "dk-Aarhus", "dk-Aarhus"},
      {"a note about the scan names no network", "# DVB-C transponder/muxes scan\n", "ch-interGGA",
       "ch-interGGA"},
      {"an address names no network", "# From http://example.org/tv\n", "ro-Digi", "ro-Digi"},
      {"standard input without a name", "#,,,\n", "-", "Imported channels"},
      // Letters of any script make words, and only letters do.
      {"Japanese before a later comment",
       "# \xE6\x9D\xB1\xE4\xBA\xAC\xE3\x82\xB1\xE3\x83\xBC\xE3\x83\x96\xE3\x83\xAB\n# Cable\n",
       "jp-Tokyo", "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x82\xB1\xE3\x83\xBC\xE3\x83\x96\xE3\x83\xAB"},
      {"Greek", "# \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\n", "gr-Athens",
       "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"},
      {"Cyrillic", "# \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n", "ru-Moskva",
       "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {"Latin with accents", "# K\xC3\xB6ln Kabel\n", "de-Koeln", "K\xC3\xB6ln Kabel"},
      {"Latin-1 letters", "# K\xF6ln\n", "de-Koeln", "K\xF6ln"},
      {"symbols are no letters", "# \xC2\xA9\xC2\xAE\xC2\xB0 2023\n", "at-Graz", "at-Graz"},
      {"cut to 64 bytes, not inside a character",
       "# " + std::string(63, 'a') + "\xC3\xA9" + "tail\n", "x", std::string(63, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TableNameFor(ReadScanTable(c.file, c.text)).name, c.table_name);
  }
}

// A quoted table name is taken as it stands and skips the checks that a guessed title must pass,
// which is why an address or the word "Scan" is accepted here. It also wins over a provider line,
// and the first of several counts.
TEST(ImportTest, TakesTheNameOfATableNameCommentExactly) {
  struct Case {
    const char* name;
    std::string text;
    // Empty where no comment gives a well-formed quoted name; table_name then comes from the title
    // or, failing that, the file name.
    std::optional<std::string> exact;
    std::string table_name;
  };
  const std::string entry = "C 330000000 6900000 NONE QAM256\n";
  const Case cases[] = {
      {"words of a note", "# table name: \"Cable Scan\"\n" + entry, "Cable Scan", "Cable Scan"},
      {"an address", "# table name: \"http://example.org/\"\n", "http://example.org/",
       "http://example.org/"},
      {"escapes", "#TABLE NAME:\"N\\xe9t \\\"1\\\"\\\\\" \r\n", "N\xE9t \"1\"\\", "N\xE9t \"1\"\\"},
      {"before a provider line",
       "# location and provider: Town Net\n## table name: \"TV\"\n# table name: \"N1\"\n", "TV",
       "TV"},
      {"ends in a blank", "# table name: \"A \"\n", "A ", "A "},
      {"no quotes: a guess", "# table name: TV\n", std::nullopt, "table name: TV"},
      {"a bad escape: a guess", "# table name: \"N\\e\"\n", std::nullopt, "table name: \"N\\e\""},
      {"text after the quote: a guess", "# table name: \"A\" B\n" + entry, std::nullopt,
       "table name: \"A\" B"},
      {"not a comment", "table name: \"A\"\n", std::nullopt, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanTable scan = ReadScanTable("x", c.text);
    EXPECT_EQ(scan.name, c.exact);
    ImportName name = TableNameFor(scan);
    EXPECT_EQ(name.name, c.table_name);
    // Each exact name here can stand on a NAME line unchanged, even the one ending in a blank, and
    // a guessed name brings no warning either.
    EXPECT_EQ(name.warning, std::nullopt);
  }
}

// A header that does not match the index form still opens an entry: the channel is read and only
// its index stays empty.
TEST(ImportTest, ReadsTheRecordIndexOfAnIndexHeaderOnly) {
  struct Case {
    std::string header;
    std::optional<std::int64_t> index;
  };
  // Reading does not check the 32-bit range. 2147483648, one more than the largest 32-bit value,
  // is kept in the 64-bit field so that the warning on writing can name it.
  const Case cases[] = {
      {"[index 0]", 0},
      {"[index -5]", -5},
      {"[ INDEX\t7 ]", 7},
      {"[index 2147483647]", 2147483647},
      {"[index -2147483648]", -2147483647 - 1},
      {"[index 2147483648]", 2147483648},  // no record index: warned about when written
      {"[index -9999999999]", -9999999999},
      {"[index 00000000012]", std::nullopt},
      {"[index +3]", std::nullopt},
      {"[index 3 HD]", std::nullopt},
      {"[index]", std::nullopt},
      {"[CHANNEL]", std::nullopt},
      {"[Das Erste 1]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    ScanTable scan = ReadScanTable(
        "x", c.header +
                 "\nDELIVERY_SYSTEM = DVBC/ANNEX_A\nFREQUENCY = 330000000\nSYMBOL_RATE = "
                 "6900000\nMODULATION = QAM/256\n");
    ASSERT_EQ(scan.channels.size(), 1u);
    EXPECT_EQ(scan.channels[0].index, c.index);
    // The entry begins at its header, not at its first key.
    EXPECT_EQ(scan.channels[0].line, 1u);
  }
}

TEST(ImportTest, WarnsAboutAKeyRepeatedInABlockAndTakesItsFirstValue) {
  // As the DVB tools do: dvb-format-convert converts this block to 474 MHz.
  const std::string text =
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 474000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QAM/256\n"
      "\tfrequency = 482000000\n"
      "\tFREQUENCY = 490000000\n"
      "[CHANNEL]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 498000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QAM/64\n";
  ScanTable scan = ReadScanTable("net", text);
  EXPECT_THAT(scan.channels,
              ElementsAre(ScanChannel{474000, 6900, 256}, ScanChannel{498000, 6900, 64}));
  EXPECT_THAT(scan.warnings,
              ElementsAre("net:6: warning: FREQUENCY repeats line 3 in this block: the first "
                          "value counts",
                          "net:7: warning: FREQUENCY repeats line 3 in this block: the first "
                          "value counts"));
}

TEST(ImportTest, WritesTheRecordIndexWhereItBreaksTheCountAndALineCanSetIt) {
  ScanTable scan = ReadScanTable("x", "");
  // The last number is the source line, which shows up in the warnings. The count starts at 0, so
  // index 0 is left out and 5 is written; 6 and the unset index follow on as 6 and 7. After -3,
  // the 64 would be read as a constellation size and 1000 as a symbol rate, so those channels get
  // -2 and -1. The final 1000 needs neither number nor warning, because it follows 999.
  scan.channels = {{330000, 6900, 256, 0, 1},    {338000, 6900, 256, 5, 2},
                   {346000, 6900, 256, 6, 3},    {354000, 6900, 256, std::nullopt, 4},
                   {362000, 6900, 256, -3, 5},   {370000, 6900, 256, 64, 6},
                   {378000, 6900, 256, 1000, 7}, {386000, 6900, 256, 999, 8},
                   {394000, 6900, 256, 1000, 9}};
  ImportedDescription described = DescribeScans("N", {scan});
  EXPECT_EQ(described.text,
            "; Cable channels imported by chantab-inspect.\n"
            "; Each line: frequency (kHz), symbol rate (kS/s), constellation size,\n"
            "; and the record index where it is not the one before plus 1.\n"
            "NAME = N\n"
            "\n"
            "; x: 9 channels\n"
            "330000, 6900, 256\n"
            "338000, 6900, 256,   5\n"
            "346000, 6900, 256\n"
            "354000, 6900, 256\n"
            "362000, 6900, 256,  -3\n"
            "370000, 6900, 256\n"
            "378000, 6900, 256\n"
            "386000, 6900, 256, 999\n"
            "394000, 6900, 256\n");
  const std::string no_line =
      " is set by no description line (only below 1000 and no constellation size): the "
      "channel gets index ";
  EXPECT_THAT(described.warnings, ElementsAre("x:6: warning: record index 64" + no_line + "-2",
                                              "x:7: warning: record index 1000" + no_line + "-1"));
  // Compiling the text shows that the channels really get the indexes the warnings announce.
  Compiled compiled = CompileInMemory(described.text);
  ASSERT_EQ(compiled.status, 0);
  std::vector<std::int32_t> indexes;
  for (const table::ChannelRecord& record : table::DecodeTable(*compiled.table).records) {
    indexes.push_back(record.index);
  }
  EXPECT_THAT(indexes, ElementsAre(0, 5, 6, 7, -3, -2, -1, 999, 1000));
}

TEST(ImportTest, DescriptionCompilesToTheChannelsInOrder) {
  std::vector<ScanTable> scans = {
      ReadScanTable("a", "C 330000000 6900000 NONE QAM256\nC 113000000 6875000 NONE QAM64\n"),
      ReadScanTable("b", "C 858000000 6952000 NONE QAM16\n")};
  Compiled compiled = CompileInMemory(DescribeScans("Two files", scans).text);
  ASSERT_EQ(compiled.status, 0);
  table::DecodedTable table = table::DecodeTable(*compiled.table);
  EXPECT_EQ(table.name, "Two files");
  // Record indexes run on across the files, 0 to 2, rather than starting again for "b". The last
  // field is the constellation code: 6 for 256, 4 for 64 and 2 for 16.
  EXPECT_THAT(table.records, ElementsAre(table::ChannelRecord{330000, 0, 6900, 6},
                                         table::ChannelRecord{113000, 1, 6875, 4},
                                         table::ChannelRecord{858000, 2, 6952, 2}));
}

// DescribeScans puts the file name in a comment line, and a comment reaches only so many bytes
// before the text after it counts again. Long names and names of odd bytes must therefore not
// spill out of the comment.
TEST(ImportTest, CommentsOfFileNamesStayComments) {
  const std::string files[] = {std::string(100, '\t'), std::string(300, 'd') + "/net",
                               "dir/" + std::string(200, '\xFC'), std::string(254, ';')};
  for (const std::string& file : files) {
    SCOPED_TRACE(file.substr(0, 40));
    Compiled compiled = CompileInMemory(
        DescribeScans("N", {ReadScanTable(file, "C 330000000 6900000 NONE QAM256\n")}).text);
    ASSERT_EQ(compiled.status, 0);
    // Exactly one record means that no part of the name was read as a channel.
    EXPECT_EQ(table::DecodeTable(*compiled.table).records.size(), 1u);
  }
}

}  // namespace
}  // namespace chantab::analysis
