#include "inspect/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testing/compiled_table.h"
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

// A TABLE operand is a table when the header's fixed bytes say so; its first
// byte and its size alone decide nothing.
TEST(FilesTest, TellsATableFromADescriptionByTheHeadersFixedBytes) {
  const std::string table = testing::CompiledTable("NAME = Net\n474000\n");
  std::string lookalike = "\x01NAME = N\n474000\n";
  lookalike.resize(288, '\n');
  std::string stray_bytes = table;
  stray_bytes[0] = 2;
  stray_bytes[100] = 0;
  stray_bytes[128 + 8] = 0;
  std::string foreign_header = table;
  for (std::size_t offset = 0; offset < 50; ++offset) {
    foreign_header[offset] = 'x';
  }
  struct Case {
    const char* name;
    std::string bytes;
    bool table;
  };
  const Case cases[] = {
      {"table", table, true},
      {"header_only", table.substr(0, 252), true},
      {"records_cut_short", table.substr(0, 287), true},
      {"header_cut_short", table.substr(0, 200), true},
      {"first_byte_only", table.substr(0, 1), true},
      {"three_foreign_header_bytes", stray_bytes, true},
      {"description", "NAME = A\n474000\n", false},
      {"description_of_a_tables_size_from_01", lookalike, false},
      {"header_mostly_overwritten", foreign_header, false},
      {"first_byte_cut_off", table.substr(1), true},  // its header is still mostly zeros
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTable(c.bytes), c.table);
  }
}

TEST(FilesTest, NamesTheShapeOfAFileThatHoldsNoWholeRecords) {
  const std::string file = testing::CompiledTable("NAME = Net\n474000\n482000\n");
  EXPECT_THAT(ShapeProblems(table::DecodeTable(file.substr(0, 200))),
              ::testing::ElementsAre("the file is 200 bytes, shorter than the 252-byte header"));
  EXPECT_THAT(
      ShapeProblems(table::DecodeTable(file.substr(0, 252 + 36 + 3))),
      ::testing::ElementsAre("the file is 291 bytes, not 252 plus a multiple of 36: 3 bytes after "
                             "the last whole record, from file offset 288"));
  EXPECT_THAT(ShapeProblems(table::DecodeTable(file)), ::testing::IsEmpty());
}

}  // namespace
}  // namespace chantab::inspect
