#include "inspect/import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/import.h"
#include "driver/compile_in_memory.h"
#include "inspect/inspect.h"
#include "table/decoder.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using ::testing::HasSubstr;

TEST(ImportCommandTest, KeepsATrailingBlankOfNameAndWarnsAboutEveryIndexNoLineSets) {
  const std::string block =
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 330000000\n\tSYMBOL_RATE = "
      "6900000\n\tMODULATION = QAM/256\n";
  const std::string no_line =
      " is set by no description line (only below 1000 and no constellation size): the "
      "channel gets index 0\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string scan;
    std::string name_line;  // the NAME line written
    std::string warnings;
  };
  const Case cases[] = {
      {{"--name", "Net "}, "[CHANNEL]\n" + block, std::string("NAME = Net \0.\n", 14), ""},
      {{"--name", std::string(61, 'n') + " "},
       "[CHANNEL]\n" + block,
       "NAME = " + std::string(61, 'n') + std::string(" \0.\n", 4),
       ""},
      {{},
       "[index 1000]\n" + block,
       "NAME = x.conf\n",
       "x.conf:1: warning: record index 1000" + no_line},
      {{},
       "[index 2147483648]\n" + block,
       "NAME = x.conf\n",
       "x.conf:1: warning: record index 2147483648" + no_line},
      {{},
       "[index -2147483649]\n" + block,
       "NAME = x.conf\n",
       "x.conf:1: warning: record index -2147483649" + no_line},
      {{},
       "[index 9999999999]\n" + block,
       "NAME = x.conf\n",
       "x.conf:1: warning: record index 9999999999" + no_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scan.substr(0, c.scan.find('\n')) + " " +
                 (c.arguments.empty() ? "" : c.arguments.back()));
    testing::FakeHost host;
    host.files["x.conf"] = c.scan;
    std::vector<std::string> arguments = {"import"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("x.conf");
    EXPECT_EQ(RunInspect(arguments, host), 0) << host.err.text;
    EXPECT_EQ(host.err.text, c.warnings);
    EXPECT_THAT(host.out.text, HasSubstr(c.name_line));
    Compiled compiled = CompileInMemory(host.out.text);
    EXPECT_EQ(compiled.status, 0);
    if (!compiled.table) {
      continue;
    }
    table::DecodedTable table = table::DecodeTable(*compiled.table);
    EXPECT_EQ(table.records.at(0).index, 0);
    if (!c.arguments.empty()) {
      EXPECT_EQ(table.name, c.arguments.back());
    }
  }
  // One blank too many for the zero byte after it: refused.
  testing::FakeHost host;
  host.files["x.conf"] = "[CHANNEL]\n" + block;
  EXPECT_EQ(RunInspect({"import", "--name", std::string(62, 'n') + " ", "x.conf"}, host), 2);
  EXPECT_THAT(host.err.text, HasSubstr("ends with a blank"));
}

TEST(ImportCommandTest, SaysWhatANameNoNameLineCarriesBecomes) {
  testing::FakeHost host;
  host.files["foreign.conf"] =
      "# table name: \"Kabel; Nord\"\n"
      "[index 3]\n"
      "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
      "\tFREQUENCY = 330000000\n"
      "\tSYMBOL_RATE = 6900000\n"
      "\tMODULATION = QAM/256\n"
      "\tMODULATION = QAM/64\n";
  EXPECT_EQ(RunInspect({"import", "foreign.conf"}, host), 0);
  EXPECT_EQ(host.err.text,
            "foreign.conf:7: warning: MODULATION repeats line 6 in this block: the first value "
            "counts\n"
            "foreign.conf:1: warning: the table name holds ;, which no NAME line can carry: "
            "\"Kabel; Nord\" becomes \"Kabel, Nord\"\n");
  EXPECT_EQ(host.out.text,
            "; Cable channels imported by chantab-inspect.\n"
            "; Each line: frequency (kHz), symbol rate (kS/s), constellation size,\n"
            "; and the record index where it is not the one before plus 1.\n"
            "NAME = Kabel, Nord\n"
            "\n"
            "; foreign.conf: 1 channel\n"
            "330000, 6900, 256, 3\n");
}

}  // namespace
}  // namespace chantab::inspect
