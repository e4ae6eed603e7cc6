#include "inspect/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "analysis/table_bytes.h"
#include "testing/compiled_table.h"
#include "testing/fake_host.h"

namespace chantab::inspect {

using analysis::IsTable;
using analysis::ReadTableBytes;
using analysis::ShapeProblems;
using analysis::TableReading;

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

// The new bytes take the old file's place only once complete: a write that
// fails on the way leaves the old file whole and nothing beside it.
TEST(FilesTest, AFailedWriteLeavesTheOldFileAsItWas) {
  Call call;
  call.host.files["plan.svg"] = "<svg>old</svg>";
  call.host.file_size_limit = 10;
  EXPECT_FALSE(WriteOutput(call.invocation, "plan.svg", "<svg>a new and longer plan</svg>"));
  EXPECT_EQ(call.err.str(), "chantab-inspect: plan.svg: cannot be written: File too large\n");
  EXPECT_EQ(call.host.File("plan.svg"), "<svg>old</svg>");
  EXPECT_EQ(call.host.File("plan.svg.new"), std::nullopt);
  EXPECT_THAT(call.host.events,
              ::testing::ElementsAre("create plan.svg.new", "write plan.svg.new 32",
                                     "close plan.svg.new", "remove plan.svg.new"));

  call.host.events.clear();
  call.host.file_size_limit.reset();
  call.host.close_faults.push_back(
      {"plan.svg.new", 3, {122, platform::ErrorMeaning::kOther, "Disk quota exceeded"}});
  EXPECT_TRUE(WriteOutput(call.invocation, "plan.svg", "<svg>new</svg>"));
  EXPECT_EQ(call.host.File("plan.svg"), "<svg>new</svg>");
  EXPECT_THAT(call.host.events,
              ::testing::ElementsAre("create plan.svg.new", "write plan.svg.new 14",
                                     "close plan.svg.new", "rename plan.svg.new plan.svg"));
  EXPECT_FALSE(WriteOutput(call.invocation, "plan.svg", "<svg>newer</svg>"));
  EXPECT_EQ(call.host.File("plan.svg"), "<svg>new</svg>");
  EXPECT_EQ(call.host.File("plan.svg.new"), std::nullopt);
}

// No output may be a file the command reads, by any name or stream.
TEST(FilesTest, TellsWhenTheOutputIsAnInput) {
  struct Case {
    const char* name;
    std::string output;
    std::string input;
    std::optional<std::string> input_file;  // what standard input reads
    bool reads;
  };
  const Case cases[] = {
      {"same_name", "t.dat", "t.dat", std::nullopt, true},
      {"full_name", "/work/t.dat", "t.dat", std::nullopt, true},
      {"other_file", "plan.svg", "t.dat", std::nullopt, false},
      {"standard_input_from_the_file", "t.dat", "-", "t.dat", true},
      {"standard_input_by_another_name", "/work/t.dat", "-", "t.dat", true},
      {"standard_input_from_another_file", "plan.svg", "-", "t.dat", false},
      {"standard_input_from_a_pipe", "t.dat", "-", std::nullopt, false},
      {"standard_output", "-", "-", "t.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call call;
    call.host.files["t.dat"] = "table";
    call.host.files["plan.svg"] = "<svg/>";
    call.host.input_file = c.input_file;
    EXPECT_EQ(ReadsOutput(call.invocation, c.output, c.input), c.reads);
  }
}

// A TABLE operand is a table when it is one whole, or when chantab cannot
// compile it and the header's fixed bytes mostly say so; any other file is
// read as chantab reads it. Its first byte and its size alone decide nothing.
TEST(FilesTest, TellsATableFromADescriptionByOneRule) {
  using Kind = TableReading::Kind;
  const std::string description = "NAME=x\n474000\n";
  const std::string table = testing::CompiledTable("NAME = Net\n474000\n");
  std::string lookalike = "\x01NAME = N\n474000\n";
  lookalike.resize(288, '\n');
  std::string stray_byte = table;
  stray_byte[100] = 0;
  std::string stray_bytes = table;
  stray_bytes[0] = 2;
  stray_bytes[100] = 0;
  stray_bytes[128 + 8] = 0;
  std::string foreign_header = table;
  for (std::size_t offset = 0; offset < 50; ++offset) {
    foreign_header[offset] = 'x';
  }
  const std::string conversion_error =
      "chantab stops with status 4: Conversion error ('chantab-inspect check' shows where)";
  const std::string missing_name =
      "chantab stops with status 2: Missing \"Name = ...\" ('chantab-inspect check' shows where)";
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    std::string reason;  // for kRefused
  };
  const Case cases[] = {
      {"table", table, Kind::kTable, ""},
      {"header_only", table.substr(0, 252), Kind::kTable, ""},
      {"records_cut_short", table.substr(0, 287), Kind::kTable, ""},
      {"header_cut_short", table.substr(0, 200), Kind::kRefused,
       "truncated table: the file is 200 bytes, shorter than the 252-byte header"},
      {"first_byte_only", table.substr(0, 1), Kind::kRefused,
       "truncated table: the file is 1 bytes, shorter than the 252-byte header"},
      {"one_stray_header_byte", stray_byte, Kind::kTable, ""},
      {"three_stray_header_bytes", stray_bytes, Kind::kTable, ""},
      {"all_zeros_of_a_tables_size", std::string(288, '\0'), Kind::kTable, ""},
      {"first_byte_cut_off", table.substr(1), Kind::kTable, ""},  // still mostly zeros
      {"description", description, Kind::kDescription, ""},
      {"description_and_42_zero_bytes", description + std::string(42, '\0'), Kind::kDescription,
       ""},
      {"description_and_500_zero_bytes", description + std::string(500, '\0'), Kind::kDescription,
       ""},
      {"description_of_a_tables_size_from_01", lookalike, Kind::kDescription, ""},
      {"control_byte_read_as_a_blank", "NAME=x\n474000,\x01 6900\n48200O\n", Kind::kRefused,
       conversion_error},
      {"header_mostly_overwritten", foreign_header, Kind::kRefused, missing_name},
      {"empty", "", Kind::kRefused, missing_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableReading reading = ReadTableBytes(c.bytes);
    EXPECT_EQ(reading.kind, c.kind);
    EXPECT_EQ(IsTable(c.bytes), c.kind == Kind::kTable);
    if (c.kind == Kind::kRefused) {
      EXPECT_EQ(reading.bytes_or_reason, c.reason);
    } else if (c.kind == Kind::kDescription) {
      EXPECT_EQ(reading.bytes_or_reason, testing::CompiledTable(c.bytes));
    }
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
