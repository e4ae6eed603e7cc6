#include "inspect/diff.h"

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

#include "analysis/diff.h"
#include "driver/compile_in_memory.h"
#include "inspect/inspect.h"
#include "table/constellation.h"
#include "testing/compiled_table.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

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
