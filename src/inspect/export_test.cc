#include "inspect/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "inspect/import.h"
#include "inspect/inspect.h"
#include "testing/compiled_table.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using ::testing::ElementsAre;

// A record without a frequency first, then three channels.
const char kLineup[] = "NAME = Net\n6900\n474000, 256\n482000, 16, 6875\n490000, 5\n";

using testing::CompiledTable;

TEST(ExportTest, WritesEachChannelInBothFormatsAndSkipsRecordsWithoutFrequency) {
  table::DecodedTable table = table::DecodeTable(CompiledTable(kLineup));
  ScanExport dvbv5 = ExportTable(table, ScanFormat::kDvbv5);
  EXPECT_EQ(dvbv5.text,
            "# Net\n"
            "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 474000000\n"
            "\tSYMBOL_RATE = 6900000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/256\n"
            "\tINVERSION = AUTO\n\n"
            "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 482000000\n"
            "\tSYMBOL_RATE = 6875000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/16\n"
            "\tINVERSION = AUTO\n\n"
            "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 490000000\n"
            "\tSYMBOL_RATE = 6875000\n\tINNER_FEC = NONE\n\tMODULATION = QAM/16\n"
            "\tINVERSION = AUTO\n\n");
  EXPECT_THAT(dvbv5.warnings, ElementsAre("record 0 (index 0) has no frequency: skipped"));

  ScanExport channel = ExportTable(table, ScanFormat::kChannel);
  EXPECT_EQ(channel.text,
            "# Net\n"
            "C 474000000 6900000 NONE QAM256\n"
            "C 482000000 6875000 NONE QAM16\n"
            "C 490000000 6875000 NONE QAM16\n");
  EXPECT_EQ(channel.warnings, dvbv5.warnings);

  // import reads both back to the channels and the name.
  for (const ScanExport* exported : {&dvbv5, &channel}) {
    ScanTable scan = ReadScanTable("export", exported->text);
    EXPECT_THAT(scan.channels,
                ElementsAre(ScanChannel{474000, 6900, 256}, ScanChannel{482000, 6875, 16},
                            ScanChannel{490000, 6875, 16}));
    EXPECT_EQ(TableNameFor(scan), "Net");
    EXPECT_THAT(scan.warnings, ::testing::IsEmpty());
  }
}

TEST(ExportTest, SkipsRecordsNoChannelCanCarry) {
  table::DecodedTable table = table::DecodeTable(CompiledTable("NAME = N\n474000\n"));
  table::ChannelRecord good = table.records.front();
  struct Case {
    const char* name;
    table::ChannelRecord record;
    std::string warning;
  };
  table::ChannelRecord low = good;
  low.frequency = 49999;
  table::ChannelRecord high = good;
  high.frequency = 4294968;  // kHz: one past a 32-bit count of hertz
  table::ChannelRecord rate = good;
  rate.symbol_rate = 0;
  table::ChannelRecord code = good;
  code.constellation_code = 7;
  const Case cases[] = {
      {"low_frequency", low, "record 0 (index 0) has frequency 49999 kHz, which no channel has"},
      {"frequency_past_32_bits", high,
       "record 0 (index 0) has frequency 4294968 kHz, which no channel has"},
      {"symbol_rate", rate, "record 0 (index 0) has symbol rate 0 kS/s, which no description sets"},
      {"constellation", code,
       "record 0 (index 0) has constellation code 7, which is no constellation size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.records = {c.record};
    ScanExport exported = ExportTable(table, ScanFormat::kChannel);
    EXPECT_EQ(exported.text, "# N\n");
    EXPECT_THAT(exported.warnings, ElementsAre(c.warning + ": skipped"));
  }
  table::ChannelRecord top = good;
  top.frequency = 4294967;
  table.records = {top};
  EXPECT_EQ(ExportTable(table, ScanFormat::kChannel).text,
            "# N\nC 4294967000 6875000 NONE QAM64\n");
}

TEST(ExportCommandTest, ReadsTavroDatByDefaultAndWarnsOnStandardError) {
  testing::FakeHost host;
  host.files["Tavro.dat"] = CompiledTable(kLineup);
  EXPECT_EQ(RunInspect({"export", "--format", "channel"}, host), 0);
  EXPECT_EQ(host.out.text,
            "# Net\n"
            "C 474000000 6900000 NONE QAM256\n"
            "C 482000000 6875000 NONE QAM16\n"
            "C 490000000 6875000 NONE QAM16\n");
  EXPECT_EQ(host.err.text,
            "chantab-inspect: Tavro.dat: warning: record 0 (index 0) has no frequency: skipped\n");

  host.err.text.clear();
  EXPECT_EQ(RunInspect({"export", "--format=zap"}, host), 2);
  EXPECT_EQ(host.err.text,
            "chantab-inspect: export: --format is dvbv5 or channel, not 'zap'\n"
            "Try 'chantab-inspect export --help'.\n");
  host.err.text.clear();
  host.files["empty.dat"] = CompiledTable("NAME = Net\n; no channel yet\n");
  EXPECT_EQ(RunInspect({"export", "empty.dat"}, host), 1);
  EXPECT_EQ(host.err.text,
            "chantab-inspect: export: no record of empty.dat is a channel, so no scan table is "
            "written\n");
  host.err.text.clear();
  EXPECT_EQ(RunInspect({"export", "other.dat"}, host), 1);
  EXPECT_EQ(host.err.text, "chantab-inspect: other.dat: No such file or directory\n");
}

}  // namespace
}  // namespace chantab::inspect
