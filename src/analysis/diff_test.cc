/*
 * Checks how two channel tables are compared and how the outcome is shown as text and as JSON.
 * Short descriptions are compiled to table bytes and decoded, and the decoded tables go to
 * DiffTables; where bytes outside the decoded fields matter, the raw bytes go to DiffTableBytes
 * instead. The resulting TableDiff is rendered by FormatDiff or DiffAsJson and compared with the
 * expected text. Those texts rest on how a description counts: a line without an index takes the
 * previous index plus 1, and its other missing values carry over from the record before. One test
 * edits real scan tables found on the machine and skips itself where there are none.
 */
#include "analysis/diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/import.h"
#include "driver/compile_in_memory.h"
#include "table/constellation.h"
#include "testing/compiled_table.h"

namespace chantab::analysis {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Kind = RecordChange::Kind;

// Goes through the compiler and the decoder, so the records under test have the counted indexes
// and carried values a real table would have, not ones filled in by hand.
table::DecodedTable Compile(const std::string& description) {
  return table::DecodeTable(testing::CompiledTable(description));
}

// Records with the same index pair up even if their frequency differs, and records whose index is
// gone still pair when their other fields agree, as in 5 -> 6. Where an index repeats, equal
// records are matched ahead of the rest: when 474000, 482000, 490000, 498000 become 474000,
// 490000, 499000, the equal 474000 and 490000 pair, which leaves 482000 removed and 498000 changed
// to 499000. The closing note about positions stands in the cases where a changed record of a
// repeated index was paired by its place.
TEST(DiffTest, NamesEachChangeWithItsFieldsBeforeAndAfter) {
  // Gives records 0, 1, 101 and 102: the second line counts on from 0 and the last from 101.
  // 121000 takes over 6900 and 64, and 6900 lasts to the end.
  const std::string base = "NAME = Net\n113000, 6900, 64\n121000\n482000, 101, 16\n490000, 128\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::string expected;
  };
  // In each_field the third line must give 6900 again, or the 6875 above it would carry over to
  // records 101 and 102 and show as further changes. In removed_and_added_in_place the new 486000
  // line takes index 102 and pushes 490000 to 103, so record 102 shows as changed although 490000
  // is still in the table. In the case of an index repeated in one table, 483000 is the second
  // record 5 and finds no partner, so it is added and not shown as a change of record 6.
  const Case cases[] = {
      {"identical", base, base, ""},
      {"name", base, "NAME = Net 2\n113000, 6900, 64\n121000\n482000, 101, 16\n490000, 128\n",
       "name: \"Net\" -> \"Net 2\"\n0 records changed, 0 added, 0 removed\n"},
      {"each_field", base,
       "NAME = Net\n113000, 6900, 64\n122000, 6875\n482000, 101, 64, 6900\n490000, 128\n",
       "record 0001: 121000 kHz -> 122000 kHz, 6900 kS/s -> 6875 kS/s\n"
       "record 0101: 16-QAM -> 64-QAM\n"
       "2 records changed, 0 added, 0 removed\n"},
      {"removed_and_added_in_place", base,
       "NAME = Net\n113000, 6900, 64\n482000, 101, 16\n486000\n490000, 128\n",
       "record 0001 removed: 121000 kHz, 6900 kS/s, 64-QAM\n"
       "record 0102: 490000 kHz -> 486000 kHz, 128-QAM -> 16-QAM\n"
       "record 0103 added: 490000 kHz, 6900 kS/s, 128-QAM\n"
       "1 record changed, 1 added, 1 removed\n"},
      {"renumbered_with_the_same_fields", "NAME = N\n474000, 5\n482000, 5\n",
       "NAME = N\n474000, 6\n482000, 6\n",
       "record 0005 -> 0006\n"
       "record 0005 -> 0006\n"
       "2 records changed, 0 added, 0 removed\n"},
      {"removed_between_repeated_indexes", "NAME = N\n474000, 5\n482000, 5\n490000, 7\n498000, 7\n",
       "NAME = N\n474000, 5\n490000, 7\n498000, 7\n",
       "record 0005 removed: 482000 kHz, 6875 kS/s, 64-QAM\n"
       "0 records changed, 0 added, 1 removed\n"},
      {"added_between_repeated_indexes", "NAME = N\n474000, 5\n490000, 7\n498000, 7\n",
       "NAME = N\n474000, 5\n482000, 5\n490000, 7\n498000, 7\n",
       "record 0005 added: 482000 kHz, 6875 kS/s, 64-QAM\n"
       "0 records changed, 1 added, 0 removed\n"},
      {"first_of_three_equal_removed", "NAME = N\n474000, 5\n482000, 5\n490000, 5\n474000, 5\n",
       "NAME = N\n482000, 5\n490000, 5\n474000, 5\n",
       "record 0005 removed: 474000 kHz, 6875 kS/s, 64-QAM\n"
       "0 records changed, 0 added, 1 removed\n"},
      {"repeated_index_moved", "NAME = N\n474000, 5\n482000, 5\n490000, 5\n",
       "NAME = N\n482000, 5\n490000, 5\n474000, 5\n",
       "record 0005 moved: position 0 -> 2\n"
       "0 records changed, 0 added, 0 removed, 1 moved\n"},
      {"changed_among_repeated_indexes_after_a_removal",
       "NAME = N\n474000, 5\n482000, 5\n490000, 5\n498000, 5\n",
       "NAME = N\n474000, 5\n490000, 5\n499000, 5\n",
       "record 0005 removed: 482000 kHz, 6875 kS/s, 64-QAM\n"
       "record 0005: 498000 kHz -> 499000 kHz\n"
       "1 record changed, 0 added, 1 removed; repeated record indexes matched by position\n"},
      {"an_index_repeated_in_one_table_pairs_within_itself", "NAME = N\n474000, 5\n482000, 6\n",
       "NAME = N\n474000, 5\n483000, 5\n",
       "record 0005 added: 483000 kHz, 6875 kS/s, 64-QAM\n"
       "record 0006 removed: 482000 kHz, 6875 kS/s, 64-QAM\n"
       "0 records changed, 1 added, 1 removed\n"},
      {"repeated_indexes_by_position", "NAME = N\n474000, 5\n482000, 5\n490000\n",
       "NAME = N\n474000, 5\n483000, 5\n490000\n498000\n",
       "record 0005: 482000 kHz -> 483000 kHz\n"
       "record 0007 added: 498000 kHz, 6875 kS/s, 64-QAM\n"
       "1 record changed, 1 added, 0 removed; repeated record indexes matched by position\n"},
      {"everything_removed", base, "NAME = Net\n",
       "record 0000 removed: 113000 kHz, 6900 kS/s, 64-QAM\n"
       "record 0001 removed: 121000 kHz, 6900 kS/s, 64-QAM\n"
       "record 0101 removed: 482000 kHz, 6900 kS/s, 16-QAM\n"
       "record 0102 removed: 490000 kHz, 6900 kS/s, 128-QAM\n"
       "0 records changed, 0 added, 4 removed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableDiff diff = DiffTables(Compile(c.before), Compile(c.after));
    EXPECT_EQ(FormatDiff(diff), c.expected);
    // An empty expected text doubles as the claim that the tables are the same, so same() and the
    // printed text cannot drift apart unnoticed.
    EXPECT_EQ(diff.same(), c.expected.empty());
  }
}

// The DVB-C scan tables of Debian's dtv-scan-tables, when installed.
std::vector<std::filesystem::path> ScanTableFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error code, a missing directory gives an empty range instead of an exception; the
  // caller takes the empty list as a reason to skip.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/dvb/dvb-c", error)) {
    files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the order of the edits and of any failures
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// The records of a scan table as import and chantab make it.
std::vector<table::ChannelRecord> ImportedRecords(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const ScanTable scan = ReadScanTable("scan", std::string(std::istreambuf_iterator<char>(in), {}));
  // A scan without channels gives no records, so the loops over its edits simply do not run.
  if (scan.channels.empty()) {
    return {};
  }
  return Compile(DescribeScans(TableNameFor(scan).name, {scan}).text).records;
}

// A description giving each record on one line with its own index.
std::string WithIndexes(const std::vector<table::ChannelRecord>& records) {
  // The constellation code is turned into its size, since a description line takes sizes, and a
  // record comes out as, say, "474000, 6900, 64, 5". With all four values on the line nothing is
  // carried over or counted, so lines can be moved without changing another record. The index must
  // be one a line can set, which the caller sees to.
  std::string text = "NAME = N\n";
  for (const table::ChannelRecord& record : records) {
    text += std::to_string(record.frequency) + ", " + std::to_string(record.symbol_rate) + ", " +
            std::to_string(table::ConstellationSize(record.constellation_code)) + ", " +
            std::to_string(record.index) + "\n";
  }
  return text;
}

// Deleting, inserting or moving one line of a line-up whose lines each give
// their index is one change, of that record. (Where a line leaves the index
// to count on, deleting it renumbers the records after it, which is what the
// receivers see.) The line-ups here give every index, each once or each
// twice; as every line gives every field, an edited line-up's table holds
// the edited records, and only the first is compiled.
TEST(DiffTest, OneEditedLineOfARealLineUpIsOneChange) {
  const std::vector<std::filesystem::path> files = ScanTableFiles();
  if (files.empty()) {
    GTEST_SKIP() << "dtv-scan-tables is not installed";
  }
  // The indexes a line can set: below 1000 and no constellation size.
  std::vector<std::int32_t> indexes;
  for (std::int32_t index = 0; index < 1000; ++index) {
    // A number that is a constellation size, such as 64, would be read as one and would not set
    // the index, so it is left out.
    if (table::ConstellationCode(index) == std::nullopt) {
      indexes.push_back(index);
    }
  }
  std::size_t edits = 0;
  for (const std::filesystem::path& file : files) {
    std::vector<table::ChannelRecord> imported = ImportedRecords(file);
    // The second round gives neighbouring records the same index, so the index alone no longer
    // tells them apart and the match has to use the other fields and the order.
    for (std::size_t repeats : {std::size_t{1}, std::size_t{2}}) {
      SCOPED_TRACE(file.string() + ", each index " + std::to_string(repeats) + " times");
      std::vector<table::ChannelRecord> records = imported;
      for (std::size_t k = 0; k < records.size(); ++k) {
        // With repeats of 2, records 0 and 1 take the first usable index and records 2 and 3 the
        // second. at() throws if a line-up needs more indexes than there are, instead of reading
        // past the end.
        records[k].index = indexes.at(k / repeats);
      }
      table::DecodedTable old_table = Compile(WithIndexes(records));
      // The edits below change the decoded records directly and do not compile again. That stands
      // for an edited description only if the records survive the round trip unchanged, so a
      // mismatch ends the test here.
      ASSERT_EQ(old_table.records, records);
      // A copy, so that name and header agree and the records are the only thing an edit can make
      // differ.
      table::DecodedTable new_table = old_table;
      // `record`, or with an adjacent swap either of the two, is the one change.
      auto expect_one = [&](Kind kind, const table::ChannelRecord& record,
                            std::optional<table::ChannelRecord> or_record,
                            const std::string& edit) {
        ++edits;
        TableDiff diff = DiffTables(old_table, new_table);
        // An edit can leave the list as it was, for instance when a line is moved to its own
        // place; then no change at all is expected.
        if (new_table.records == records) {
          EXPECT_TRUE(diff.same()) << edit;
          return;
        }
        ASSERT_EQ(diff.changes.size(), 1u) << edit << "\n" << FormatDiff(diff);
        const RecordChange& change = diff.changes.front();
        // An added record exists only in the new table, so it is looked up there; a removed or
        // moved one is looked up in the old table.
        const table::ChannelRecord& shown = kind == Kind::kAdded ? *change.after : *change.before;
        EXPECT_EQ(change.kind, kind) << edit << "\n" << FormatDiff(diff);
        EXPECT_TRUE(shown == record || (or_record && shown == *or_record)) << edit << "\n"
                                                                           << FormatDiff(diff);
      };
      // Refers to the records inside new_table, so assigning to it changes what expect_one
      // compares. Each edit starts again from the untouched `records`.
      std::vector<table::ChannelRecord>& edited = new_table.records;
      for (std::size_t p = 0; p < records.size(); ++p) {
        const auto at = [](std::vector<table::ChannelRecord>& all, std::size_t k) {
          return all.begin() + static_cast<std::ptrdiff_t>(k);
        };
        edited = records;
        edited.erase(at(edited, p));
        expect_one(Kind::kRemoved, records[p], {}, "line " + std::to_string(p) + " deleted");

        table::ChannelRecord inserted = records[p];
        // One kHz more makes the new line differ from the one it is copied from, while the index
        // stays the same. The diff must therefore tell it from its neighbour by frequency and not
        // take it for a change of that record.
        inserted.frequency += 1;
        edited = records;
        edited.insert(at(edited, p), inserted);
        expect_one(Kind::kAdded, inserted, {}, "line inserted at " + std::to_string(p));

        for (std::size_t q = 0; q < records.size(); ++q) {
          edited = records;
          edited.erase(at(edited, p));
          // The position q counts after the erase. With records A, B, C and p = 0, q = 2, erasing
          // leaves B, C and inserting at 2 gives B, C, A. The largest q is then the end of the
          // shortened list, where inserting is still valid.
          edited.insert(at(edited, q), records[p]);
          std::optional<table::ChannelRecord> swapped;
          // Swapping neighbours reads equally well as either one moving: A, B to B, A is A moved
          // down or B moved up. Both answers are accepted, as the choice between them is not what
          // is tested.
          if (q + 1 == p || p + 1 == q) {
            swapped = records[q];
          }
          expect_one(Kind::kMoved, records[p], swapped,
                     "line " + std::to_string(p) + " moved to " + std::to_string(q));
        }
      }
    }
  }
  std::cout << edits << " edits of " << files.size() << " line-ups\n";
}

// Builds a table without the compiler, so the name can hold bytes and quotes just as given. There
// are no records, which leaves the name as the one difference.
table::DecodedTable Named(std::string name) {
  table::DecodedTable table;
  table.whole_header = true;
  table.name = std::move(name);
  return table;
}

// Two names that differ never print the same: quotes and backslashes are
// escaped, and a byte that is no UTF-8 shows as \xNN.
TEST(DiffTest, PrintsEveryNameSoThatDifferentNamesLookDifferent) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::string line;
  };
  // The byte E9 prints as \xe9, while a name that really holds the four characters \xe9 prints its
  // backslash doubled, so the two stay apart. In quote_inside_or_around the names contain the
  // arrow and the quotes of the output itself; the escaped quotes show where each name ends. Valid
  // UTF-8 is printed as it is, and a tab becomes \x09.
  const Case cases[] = {
      {"latin1_against_its_escape", "N\xe9t", "N\\xe9t", "name: \"N\\xe9t\" -> \"N\\\\xe9t\"\n"},
      {"quote_and_backslash", "A\"B\\C", "A\"B", "name: \"A\\\"B\\\\C\" -> \"A\\\"B\"\n"},
      {"quote_inside_or_around", "\"A\" -> \"B", "A\" -> \"\"B",
       "name: \"\\\"A\\\" -> \\\"B\" -> \"A\\\" -> \\\"\\\"B\"\n"},
      {"utf8_stays", "Kan\xc3\xa4le", "Kanale", "name: \"Kan\xc3\xa4le\" -> \"Kanale\"\n"},
      {"control_byte", "A\tB", "A B", "name: \"A\\x09B\" -> \"A B\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatDiff(DiffTables(Named(c.before), Named(c.after))),
              c.line + "0 records changed, 0 added, 0 removed\n");
  }
}

// The order of the records is part of the table: a record that changed its
// place is shown moved, as few of them as tell the new order.
TEST(DiffTest, ShowsRecordsThatMoved) {
  const std::string base = "NAME = N\n474000\n482000\n490000\n498000\n";
  struct Case {
    const char* name;
    std::string after;
    std::string expected;
  };
  // The lines give their old index where counting on would renumber them: in two_swapped 498000
  // needs its 3, because after 1 it would get 2. In reversed one record can keep its place and the
  // other three count as moved. In moved_and_changed the 64 on the last line ends the 16 of the
  // line before, or record 2 would show a second change. After a removal the later records stand
  // one position lower, and that is not a move.
  const Case cases[] = {
      {"two_swapped", "NAME = N\n474000\n490000, 2\n482000, 1\n498000, 3\n",
       "record 0001 moved: position 1 -> 2\n"
       "0 records changed, 0 added, 0 removed, 1 moved\n"},
      {"last_to_front", "NAME = N\n498000, 3\n474000, 0\n482000\n490000\n",
       "record 0003 moved: position 3 -> 0\n"
       "0 records changed, 0 added, 0 removed, 1 moved\n"},
      {"moved_and_changed", "NAME = N\n498000, 3\n474000, 0\n482000, 16\n491000, 64\n",
       "record 0001: 64-QAM -> 16-QAM\n"
       "record 0002: 490000 kHz -> 491000 kHz\n"
       "record 0003 moved: position 3 -> 0\n"
       "2 records changed, 0 added, 0 removed, 1 moved\n"},
      {"changed_while_moving", "NAME = N\n499000, 3\n474000, 0\n482000\n490000\n",
       "record 0003: 498000 kHz -> 499000 kHz; moved: position 3 -> 0\n"
       "1 record changed, 0 added, 0 removed, 1 moved\n"},
      {"reversed", "NAME = N\n498000, 3\n490000, 2\n482000, 1\n474000, 0\n",
       "record 0000 moved: position 0 -> 3\n"
       "record 0001 moved: position 1 -> 2\n"
       "record 0002 moved: position 2 -> 1\n"
       "0 records changed, 0 added, 0 removed, 3 moved\n"},
      {"removal_moves_nothing", "NAME = N\n474000\n490000, 2\n498000\n",
       "record 0001 removed: 482000 kHz, 6875 kS/s, 64-QAM\n"
       "0 records changed, 0 added, 1 removed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableDiff diff = DiffTables(Compile(base), Compile(c.after));
    EXPECT_EQ(FormatDiff(diff), c.expected);
    EXPECT_FALSE(diff.same());
  }
}

// The same table bytes and nothing else compare the same: bytes that no
// field shows still make two tables different.
TEST(DiffTest, OnlyTheSameBytesAreTheSame) {
  const std::string table = testing::CompiledTable("NAME = N\n474000\n");
  std::string foreign = table;
  // The one record takes bytes 252 to 287, so this is offset 268, the one the expected text names.
  // The decoded records stay equal, so the difference has to be found in the bytes themselves.
  foreign[252 + 16] = 0x41;  // a record's fixed field
  struct Case {
    const char* name;
    std::string after;
    std::string expected;
  };
  // Bytes appended to the 288-byte table are first seen at offset 288. They count as a difference
  // although the summary reports no changed record.
  const Case cases[] = {
      {"same_bytes", table, ""},
      {"fixed_field", foreign,
       "bytes that no field shows differ, first at file offset 268\n"
       "0 records changed, 0 added, 0 removed\n"},
      {"bytes_after_the_last_record", table + "xy",
       "bytes that no field shows differ, first at file offset 288\n"
       "0 records changed, 0 added, 0 removed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableDiff diff = DiffTableBytes(table, c.after);
    EXPECT_EQ(FormatDiff(diff), c.expected);
    EXPECT_EQ(diff.same(), c.expected.empty());
  }
}

// Record 1 goes from position 1 to 0 only because record 0 before it is gone, so its entry has no
// "moved". Quotes around a NAME value belong to the name and so come out escaped.
TEST(DiffTest, JsonGivesBothRecordsAndTheirPositions) {
  TableDiff diff = DiffTables(Compile("NAME = A\n474000\n482000, 16\n"),
                              Compile("NAME = \"B\"\n482000, 1, 64\n490000\n"));
  EXPECT_EQ(DiffAsJson(diff),
            "{\n"
            "  \"same\": false,\n"
            "  \"name\": {\"old\": \"A\", \"new\": \"\\\"B\\\"\"},\n"
            "  \"changes\": [\n"
            "    {\"change\": \"removed\", \"old\": {\"index\": 0, \"frequency_khz\": 474000, "
            "\"symbol_rate_ksps\": 6875, \"constellation\": 64}, \"new\": null, "
            "\"old_position\": 0, \"new_position\": null},\n"
            "    {\"change\": \"changed\", \"old\": {\"index\": 1, \"frequency_khz\": 482000, "
            "\"symbol_rate_ksps\": 6875, \"constellation\": 16}, \"new\": {\"index\": 1, "
            "\"frequency_khz\": 482000, \"symbol_rate_ksps\": 6875, \"constellation\": 64}, "
            "\"old_position\": 1, \"new_position\": 0},\n"
            "    {\"change\": \"added\", \"old\": null, \"new\": {\"index\": 2, \"frequency_khz\": "
            "490000, \"symbol_rate_ksps\": 6875, \"constellation\": 64}, \"old_position\": null, "
            "\"new_position\": 1}\n"
            "  ]\n"
            "}\n");
  // For equal tables "name" is null and "changes" an empty list, so a reader finds both keys in
  // either case.
  EXPECT_EQ(DiffAsJson(DiffTables(Compile("NAME = A\n"), Compile("NAME = A\n"))),
            "{\n  \"same\": true,\n  \"name\": null,\n  \"changes\": []\n}\n");
}

TEST(DiffTest, JsonShowsMovedRecordsAndOtherBytes) {
  const std::string before = testing::CompiledTable("NAME = N\n474000\n482000\n490000\n");
  const std::string after = testing::CompiledTable("NAME = N\n491000, 2\n474000, 0\n482000\n");
  // Three records end at 252 + 3 * 36 = 360, so the appended "x" lies at offset 360. Record 2 has
  // a new frequency and comes first now, which gives one "changed" entry with "moved" set and not
  // two entries.
  EXPECT_EQ(DiffAsJson(DiffTableBytes(before, after + "x")),
            "{\n"
            "  \"same\": false,\n"
            "  \"name\": null,\n"
            "  \"other_bytes_offset\": 360,\n"
            "  \"changes\": [\n"
            "    {\"change\": \"changed\", \"old\": {\"index\": 2, \"frequency_khz\": 490000, "
            "\"symbol_rate_ksps\": 6875, \"constellation\": 64}, \"new\": {\"index\": 2, "
            "\"frequency_khz\": 491000, \"symbol_rate_ksps\": 6875, \"constellation\": 64}, "
            "\"old_position\": 2, \"new_position\": 0, \"moved\": true}\n"
            "  ]\n"
            "}\n");
  EXPECT_THAT(DiffAsJson(DiffTableBytes(
                  before, testing::CompiledTable("NAME = N\n474000\n490000, 2\n482000, 1\n"))),
              HasSubstr("{\"change\": \"moved\", \"old\": {\"index\": 1, "));
}

// What tells two tables apart must show in the JSON: a record "changed" with
// the same old and new, or names "not the same" that print the same, say
// nothing.
TEST(DiffTest, JsonKeepsWhatTellsTablesApart) {
  // Overwrites the constellation code of the first record after compiling, since a description
  // line can only give codes that have a size.
  auto with_code = [](std::uint8_t code) {
    std::string file = testing::CompiledTable("NAME = A\n474000\n");
    file[252 + 28] = static_cast<char>(code);
    return table::DecodeTable(file);
  };
  struct Case {
    const char* name;
    table::DecodedTable before;
    table::DecodedTable after;
    std::string expected;
  };
  // Codes 7 and 8 both have null as their constellation, so only the added code shows the
  // difference. The single byte FC is shown as the same letter that C3 BC encodes; the hex form
  // 5afc appears on the side that is not valid UTF-8, whichever side that is.
  const Case cases[] = {
      {"constellation codes without a size", with_code(7), with_code(8),
       "{\n"
       "  \"same\": false,\n"
       "  \"name\": null,\n"
       "  \"changes\": [\n"
       "    {\"change\": \"changed\", \"old\": {\"index\": 0, \"frequency_khz\": 474000, "
       "\"symbol_rate_ksps\": 6875, \"constellation\": null, \"constellation_code\": 7}, "
       "\"new\": {\"index\": 0, \"frequency_khz\": 474000, \"symbol_rate_ksps\": 6875, "
       "\"constellation\": null, \"constellation_code\": 8}, \"old_position\": 0, "
       "\"new_position\": 0}\n"
       "  ]\n"
       "}\n"},
      {"Latin-1 name against its UTF-8 look-alike", Compile("NAME = Z\xFC\n"),
       Compile("NAME = Z\xC3\xBC\n"),
       "{\n"
       "  \"same\": false,\n"
       "  \"name\": {\"old\": \"Z\xC3\xBC\", \"old_hex\": \"5afc\", \"new\": \"Z\xC3\xBC\"},\n"
       "  \"changes\": []\n"
       "}\n"},
      {"UTF-8 name against its Latin-1 look-alike", Compile("NAME = Z\xC3\xBC\n"),
       Compile("NAME = Z\xFC\n"),
       "{\n"
       "  \"same\": false,\n"
       "  \"name\": {\"old\": \"Z\xC3\xBC\", \"new\": \"Z\xC3\xBC\", \"new_hex\": \"5afc\"},\n"
       "  \"changes\": []\n"
       "}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiffAsJson(DiffTables(c.before, c.after)), c.expected);
  }
}

}  // namespace
}  // namespace chantab::analysis
