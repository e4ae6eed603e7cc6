#include "inspect/files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

struct Call {
  testing::FakeHost host;
  std::ostringstream out;
  std::ostringstream err;
  Invocation invocation{{}, {}, host, out, err};
};

TEST(FilesTest, ReadsFilesAndStandardInputWholeAndSaysWhyNot) {
  Call call;
  std::string bytes("a\r\n\0\x1a z", 7);
  call.host.files["file"] = bytes;
  call.host.files["empty"] = "";
  call.host.input = "from standard input";
  call.host.read_chunk = 3;
  EXPECT_EQ(ReadInput(call.invocation, "file"), bytes);
  EXPECT_EQ(ReadInput(call.invocation, "empty"), "");
  EXPECT_EQ(ReadInput(call.invocation, "-"), "from standard input");
  EXPECT_EQ(call.err.str(), "");

  EXPECT_EQ(ReadInput(call.invocation, "missing\t"), std::nullopt);
  call.host.files["bad"] = bytes;
  call.host.read_faults.push_back({"bad", 2, {5, platform::ErrorMeaning::kOther, "I/O error"}});
  EXPECT_EQ(ReadInput(call.invocation, "bad"), std::nullopt);
  EXPECT_EQ(call.err.str(),
            "chantab-inspect: missing\\x09: No such file or directory\n"
            "chantab-inspect: bad: I/O error\n");
  EXPECT_EQ(call.host.events.back(), "close bad");  // released on the way out
}

TEST(FilesTest, WritesFilesOrStandardOutput) {
  Call call;
  EXPECT_TRUE(WriteOutput(call.invocation, "plan.svg", "<svg/>"));
  EXPECT_EQ(call.host.File("plan.svg"), "<svg/>");
  EXPECT_TRUE(WriteOutput(call.invocation, "-", "<svg/>"));
  EXPECT_EQ(call.out.str(), "<svg/>");
  call.host.unwritable["dir"] = {21, platform::ErrorMeaning::kOther, "Is a directory"};
  EXPECT_FALSE(WriteOutput(call.invocation, "dir", "<svg/>"));
  EXPECT_EQ(call.err.str(), "chantab-inspect: dir: cannot be written: Is a directory\n");
}

}  // namespace
}  // namespace chantab::inspect
