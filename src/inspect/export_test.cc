#include "inspect/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "analysis/export.h"
#include "analysis/import.h"
#include "inspect/inspect.h"
#include "testing/compiled_table.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using testing::CompiledTable;

// A record without a frequency first, then three channels.
const char kLineup[] = "NAME = Net\n6900\n474000, 256\n482000, 16, 6875\n490000, 5\n";
const char kChannelLines[] =
    "# table name: \"Net\"\n"
    "C 474000000 6900000 NONE QAM256\n"
    "C 482000000 6875000 NONE QAM16\n"
    "C 490000000 6875000 NONE QAM16\n";

TEST(ExportCommandTest, ReadsTavroDatByDefaultAndWarnsOnStandardError) {
  testing::FakeHost host;
  host.files["Tavro.dat"] = CompiledTable(kLineup);
  EXPECT_EQ(RunInspect({"export", "--format", "channel"}, host), 0);
  EXPECT_EQ(host.out.text, kChannelLines);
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
