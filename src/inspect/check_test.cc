#include "inspect/check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/table_bytes.h"
#include "driver/compile_in_memory.h"
#include "inspect/inspect.h"
#include "table/format.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using analysis::ChannelPlan;
using analysis::ChannelPlans;

TEST(CheckCommandTest, RefusesStandardInputTwice) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check", "-", "-"}, {"check", "a.txt", "-", "b.txt", "-"}}) {
    testing::FakeHost host;
    host.input = "NAME = N\n474000\n";
    host.files["a.txt"] = host.files["b.txt"] = host.input;
    EXPECT_EQ(RunInspect(arguments, host), 2);
    EXPECT_EQ(host.out.text, "");
    EXPECT_EQ(host.err.text.substr(0, host.err.text.find('\n')),
              "chantab-inspect: check: standard input (\"-\") can be given only once");
  }
}

TEST(CheckCommandTest, TakesAPlanByName) {
  testing::FakeHost host;
  host.files["a.txt"] = "NAME = N\n113000\n";
  EXPECT_EQ(RunInspect({"check", "--plan", "eu", "a.txt"}, host), 0);
  EXPECT_EQ(host.out.text,
            "a.txt:2:1: warning: frequency 113000 kHz is off the raster of plan eu: the nearest "
            "channel is 114000 kHz\n"
            "a.txt: table \"N\", 1 record, 0 errors, 1 warning\n");
  testing::FakeHost refused;
  refused.files["a.txt"] = host.files["a.txt"];
  EXPECT_EQ(RunInspect({"check", "--plan", "mars", "a.txt"}, refused), 2);
  EXPECT_EQ(refused.err.text.substr(0, refused.err.text.find('\n')),
            "chantab-inspect: check: --plan: no channel plan is called \"mars\"; the plans: de, "
            "eu, us");
  // Every plan is in the help, as the table has it.
  for (const ChannelPlan& plan : ChannelPlans()) {
    EXPECT_NE(kCheckHelp.find(std::string(plan.name) + "  " + std::string(plan.title)),
              std::string_view::npos)
        << plan.name;
  }
}

}  // namespace
}  // namespace chantab::inspect
