#include "inspect/diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "inspect/compile.h"
#include "inspect/inspect.h"
#include "testing/compiled_table.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

table::DecodedTable Compile(const std::string& description) {
  return table::DecodeTable(testing::CompiledTable(description));
}

TEST(DiffTest, NamesEachChangeWithItsFieldsBeforeAndAfter) {
  const std::string base = "NAME = Net\n113000, 6900, 64\n121000\n482000, 101, 16\n490000, 128\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::string expected;
  };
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
      {"renumbered_by_position", "NAME = N\n474000, 5\n482000, 5\n",
       "NAME = N\n474000, 6\n482000, 6\n",
       "record 0005 -> 0006\n"
       "record 0005 -> 0006\n"
       "2 records changed, 0 added, 0 removed; repeated record indexes matched by position\n"},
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
    EXPECT_EQ(diff.same(), c.expected.empty());
  }
}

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
  EXPECT_EQ(DiffAsJson(DiffTables(Compile("NAME = A\n"), Compile("NAME = A\n"))),
            "{\n  \"same\": true,\n  \"name\": null,\n  \"changes\": []\n}\n");
}

// What tells two tables apart must show in the JSON: a record "changed" with
// the same old and new, or names "not the same" that print the same, say
// nothing.
TEST(DiffTest, JsonKeepsWhatTellsTablesApart) {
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

TEST(DiffTest, TellsATableFromADescription) {
  std::string table = CompileInMemory("NAME = A\n474000\n").table.value_or("");
  EXPECT_TRUE(LooksLikeTable(table));
  EXPECT_TRUE(LooksLikeTable(table.substr(0, 252)));
  EXPECT_FALSE(LooksLikeTable(table.substr(0, 287)));
  EXPECT_FALSE(LooksLikeTable(table.substr(1)));
  EXPECT_FALSE(LooksLikeTable("NAME = A\n474000\n"));
}

class DiffCommandTest : public ::testing::Test {
 protected:
  int Diff(const std::vector<std::string>& arguments) {
    host_.out.text.clear();
    host_.err.text.clear();
    std::vector<std::string> all = {"diff"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunInspect(all, host_);
  }
  testing::FakeHost host_;
};

TEST_F(DiffCommandTest, ExitsLikeDiffAndComparesATableWithItsOwnDescription) {
  const std::string description = "NAME = Net\n113000, 6900, 64\n121000\n482000, 101, 16\n";
  host_.files["lineup.txt"] = description;
  host_.files["Tavro.dat"] = CompileInMemory(description).table.value_or("");
  host_.files["edited.txt"] = "NAME = Net\n113000, 6900, 64\n121000\n482000, 101, 64\n";
  host_.files["broken.txt"] = "NAME = Net\n113000, 69OO\n";

  EXPECT_EQ(Diff({"Tavro.dat", "lineup.txt"}), 0);
  EXPECT_THAT(host_.out.text, IsEmpty());
  EXPECT_THAT(host_.err.text, IsEmpty());
  host_.input = description;
  EXPECT_EQ(Diff({"-", "Tavro.dat"}), 0);

  EXPECT_EQ(Diff({"Tavro.dat", "edited.txt"}), 1);
  EXPECT_EQ(host_.out.text,
            "record 0101: 16-QAM -> 64-QAM\n1 record changed, 0 added, 0 removed\n");
  EXPECT_EQ(Diff({"--json", "Tavro.dat", "edited.txt"}), 1);
  EXPECT_THAT(host_.out.text, HasSubstr("\"change\": \"changed\""));

  EXPECT_EQ(Diff({"lineup.txt", "broken.txt"}), 2);
  EXPECT_EQ(host_.err.text,
            "chantab-inspect: broken.txt: chantab stops with status 4: Conversion error "
            "('chantab-inspect check' shows where)\n");
  EXPECT_THAT(host_.out.text, IsEmpty());
  EXPECT_EQ(Diff({"lineup.txt", "missing.txt"}), 2);
  EXPECT_EQ(host_.err.text, "chantab-inspect: missing.txt: No such file or directory\n");
  EXPECT_EQ(Diff({"lineup.txt"}), 2);
  EXPECT_EQ(Diff({"-", "-"}), 2);
  EXPECT_EQ(Diff({"--yes", "a", "b"}), 2);
}

}  // namespace
}  // namespace chantab::inspect
