// Generated description files against the real compiler: check finds an
// error, and explain one stop, exactly when chantab stops, what dump writes
// for a table that chantab made compiles back to the identical bytes, and
// export then import then chantab gives the same name and channels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/dump.h"
#include "analysis/explain.h"
#include "analysis/export.h"
#include "analysis/import.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "driver/compile_in_memory.h"
#include "table/decoder.h"
#include "table/format.h"
#include "testing/compiled_table.h"
#include "testing/description_generator.h"

namespace chantab::analysis {
namespace {

using testing::CompiledTable;
using testing::DescriptionGenerator;
using ::testing::ElementsAre;

// What a table keeps through a scan table: its name bytes and the records
// with a frequency in `format`'s range, in order, with their index where
// the format carries one (the dvbv5 block header) and index 0 elsewhere.
struct Kept {
  std::string name;
  std::vector<table::ChannelRecord> channels;
};

Kept Expected(const table::DecodedTable& table, ScanFormat format) {
  Kept kept{table.name, {}};
  std::int64_t top = format == ScanFormat::kDvbv5 ? 4294967 : 2147483;
  for (table::ChannelRecord record : table.records) {
    if (record.frequency >= 50000 && record.frequency <= top) {
      if (format == ScanFormat::kChannel) {
        record.index = 0;
      }
      kept.channels.push_back(record);
    }
  }
  return kept;
}

// export, import and chantab; what import warned about in `warnings`.
Kept ThroughScanTable(const table::DecodedTable& table, ScanFormat format,
                      std::vector<std::string>& warnings) {
  ScanExport exported = ExportTable(table, format);
  ScanTable scan = ReadScanTable("export.conf", exported.text);
  warnings = scan.warnings;
  ImportName name = TableNameFor(scan);
  if (name.warning) {
    warnings.push_back(*name.warning);
  }
  ImportedDescription imported = DescribeScans(name.name, {scan});
  warnings.insert(warnings.end(), imported.warnings.begin(), imported.warnings.end());
  Compiled compiled = CompileInMemory(imported.text);
  EXPECT_EQ(compiled.status, 0) << Printable(imported.text);
  if (compiled.status != 0) {
    return {};
  }
  table::DecodedTable back = table::DecodeTable(*compiled.table);
  Kept kept{back.name, {}};
  for (table::ChannelRecord record : back.records) {
    if (format == ScanFormat::kChannel) {
      record.index = 0;
    }
    kept.channels.push_back(record);
  }
  return kept;
}

TEST(RoundTripTest, CheckAgreesWithTheCompilerAndDumpCompilesBack) {
  DescriptionGenerator generator(20261216);
  int compiled = 0;
  for (int n = 0; n < 1000; ++n) {
    std::string description = generator.Next();
    SCOPED_TRACE(Printable(description));
    Compiled first = CompileInMemory(description);
    CheckResult check = CheckDescription(description);
    bool has_error =
        std::any_of(check.diagnostics.begin(), check.diagnostics.end(),
                    [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::kError; });
    ASSERT_EQ(has_error, first.status != 0);
    ASSERT_EQ(check.stop.has_value(), first.status != 0);
    std::vector<ExplainedLine> explained = ExplainDescription(description);
    ASSERT_EQ(std::count_if(explained.begin(), explained.end(),
                            [](const ExplainedLine& line) {
                              return line.kind == ExplainedLine::Kind::kStop;
                            }),
              first.status != 0 ? 1 : 0);
    std::size_t written =
        first.table ? (first.table->size() - table::kHeaderSize) / table::kRecordSize : 0;
    ASSERT_EQ(check.records, written);
    if (first.status != 0) {
      continue;
    }
    ++compiled;
    table::DecodedTable table = table::DecodeTable(*first.table);
    ASSERT_TRUE(InexpressibleParts(table).empty());
    Compiled second = CompileInMemory(DescribeTable(table, "Tavro.dat"));
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(second.table, first.table);
  }
  EXPECT_GT(compiled, 250);  // the generator must not drift into faults only
}

TEST(RoundTripTest, ExportThenImportGivesEveryNameBack) {
  // Real names among them: two files of dtv-scan-tables whose name holds a
  // web address, and names that read like notes, headers or escapes.
  const std::string names[] = {
      "Germany, Aachen, NetAachen, http://www.netaachen.de/",
      "<Croatia, B.net, http://www.bnet.hr/>",
      "TV",
      "N1",
      "A#B",
      "Cable Scan",
      "Kabel Config",
      "# hash",
      "[CHANNEL]",
      "C 474000000 6900000 NONE QAM256",
      "location and provider: Town",
      std::string("A \0.", 4),   // ends in a blank
      std::string("A\t\0.", 4),  // ends in a tab
      "A  \t B",
      "N\xE9t",   // Latin-1
      "N\\xe9t",  // the text of an escape
      "A\"B\\C",
      "\"quoted\"",
      "table name: \"x\"",
      std::string("\xEF\xBB\xBF") + "BOM",
      std::string("A\x01") + "B\x7F\x1B[31m",
      "\xC3\xA9t\xC3",  // UTF-8, then a cut sequence
      std::string(64, 'n'),
      std::string(61, 'n') + std::string(" \0.", 3),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(Printable(name));
    table::DecodedTable table = table::DecodeTable(
        CompiledTable("NAME = " + name + "\n6900\n474000\n482000, 256, 7\n490000, 5\n"));
    for (ScanFormat format : {ScanFormat::kDvbv5, ScanFormat::kChannel}) {
      std::vector<std::string> warnings;
      Kept kept = ThroughScanTable(table, format, warnings);
      Kept expected = Expected(table, format);
      EXPECT_EQ(kept.name, expected.name) << Printable(kept.name);
      EXPECT_EQ(kept.channels, expected.channels);
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
  }
}

TEST(RoundTripTest, ANameNoNameLineCarriesBecomesTheNearestWithAWarning) {
  struct Case {
    std::string name;  // as another maker's table may hold it
    std::string became;
    std::string warning;
  };
  const Case cases[] = {
      {"A;B", "A,B",
       "the table name holds ;, which no NAME line can carry: \"A;B\" becomes \"A,B\""},
      {" TV", "TV",
       "the table name begins with a blank, which a NAME line trims: \" TV\" becomes \"TV\""},
      {"A\rB\n", "A B ",
       "the table name holds \\x0d, which no NAME line can carry: \"A\\x0dB\\x0a\" becomes \"A B "
       "\""},
      {std::string(63, 'n') + "\t", std::string(63, 'n'),
       "the table name ends with a blank, which a NAME line trims: \"" + std::string(63, 'n') +
           "\\x09\" becomes \"" + std::string(63, 'n') + "\""},
      {"", "Imported channels", "the table name is empty: \"\" becomes \"Imported channels\""},
  };
  table::DecodedTable table = table::DecodeTable(CompiledTable("NAME = x\n474000\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.name));
    table.name = c.name;
    for (ScanFormat format : {ScanFormat::kDvbv5, ScanFormat::kChannel}) {
      std::vector<std::string> warnings;
      Kept kept = ThroughScanTable(table, format, warnings);
      EXPECT_EQ(kept.name, c.became) << Printable(kept.name);
      EXPECT_EQ(kept.channels.size(), 1u);
      EXPECT_THAT(warnings, ElementsAre("export.conf:1: warning: " + c.warning));
    }
  }
}

TEST(RoundTripTest, ExportThenImportKeepsTheGeneratedTables) {
  DescriptionGenerator generator(20261217);
  int tables = 0;
  for (int n = 0; n < 1000; ++n) {
    std::string description = generator.Next();
    Compiled compiled = CompileInMemory(description);
    if (compiled.status != 0) {
      continue;
    }
    table::DecodedTable table = table::DecodeTable(*compiled.table);
    for (ScanFormat format : {ScanFormat::kDvbv5, ScanFormat::kChannel}) {
      Kept expected = Expected(table, format);
      if (expected.channels.empty()) {
        continue;  // export writes nothing
      }
      SCOPED_TRACE(Printable(description));
      std::vector<std::string> warnings;
      Kept kept = ThroughScanTable(table, format, warnings);
      ASSERT_EQ(kept.name, expected.name);
      ASSERT_EQ(kept.channels.size(), expected.channels.size());
      // A record skipped for its frequency can leave the next one an index
      // that no description line sets: each such channel, and only those, warned.
      std::size_t other_index = 0;
      for (std::size_t k = 0; k < kept.channels.size(); ++k) {
        table::ChannelRecord record = kept.channels[k];
        other_index += record.index != expected.channels[k].index ? 1u : 0u;
        record.index = expected.channels[k].index;
        ASSERT_EQ(record, expected.channels[k]);
      }
      ASSERT_EQ(warnings.size(), other_index);
      for (const std::string& warning : warnings) {
        EXPECT_NE(warning.find("record index"), std::string::npos) << warning;
      }
      ++tables;
    }
  }
  EXPECT_GT(tables, 250);
}

}  // namespace
}  // namespace chantab::analysis
