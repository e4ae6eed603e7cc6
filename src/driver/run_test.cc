#include "driver/run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/format.h"
#include "testing/fake_host.h"

namespace chantab {
namespace {

using platform::ErrorMeaning;
using platform::OsError;
using platform::StandardStream;
using table::ChannelRecord;
using ::testing::ElementsAre;

constexpr char kTable[] = "Tavro.dat";

std::string Record(ChannelRecord record) {
  table::RecordBytes bytes = table::EncodeRecord(record);
  return std::string(bytes.data(), bytes.size());
}

std::string Header(const std::string& name) {
  return table::EncodeHeaderBlockA() + table::EncodeHeaderBlockB(name);
}

class RunTest : public ::testing::Test {
 protected:
  int Compile(const std::string& description, std::vector<std::string> extra = {}) {
    host_.files["d.txt"] = description;
    std::vector<std::string> arguments = {"d.txt"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunChantab(arguments, host_);
  }
  int CompileListed(const std::string& description) { return Compile(description, {"x"}); }

  std::string Table() const { return host_.File(kTable).value_or("<no table>"); }

  // The events that concern files, without the individual reads.
  std::vector<std::string> FileEvents() const {
    std::vector<std::string> events;
    for (const std::string& event : host_.events) {
      if (!event.starts_with("read ")) {
        events.push_back(event);
      }
    }
    return events;
  }

  testing::FakeHost host_;
};

TEST_F(RunTest, WritesHeaderAndOneRecordPerNumberLine) {
  EXPECT_EQ(Compile("NAME = Test\r\n474000\r\n\r\n; between\r\nFOO = 1\r\n482000, 6900\r\n490000"),
            0);
  EXPECT_EQ(Table(), Header("Test") + Record({474000, 0, 6875, 4}) + Record({482000, 1, 6900, 4}) +
                         Record({490000, 2, 6900, 4}));
  EXPECT_EQ(host_.out.text, "");
  EXPECT_EQ(host_.err.text, "");
}

TEST_F(RunTest, TouchesFilesInTheFixedOrder) {
  ASSERT_EQ(Compile("NAME = T\n1\n2\n"), 0);
  EXPECT_THAT(FileEvents(),
              ElementsAre("open d.txt", "create Tavro.dat", "write Tavro.dat 128",
                          "write Tavro.dat 124", "close d.txt", "open d.txt", "write Tavro.dat 36",
                          "write Tavro.dat 36", "close Tavro.dat", "close d.txt"));
}

TEST_F(RunTest, ValuesCarryOverAndTheIndexCountsOn) {
  ASSERT_EQ(CompileListed("474000, 6900, 256, 3\n"
                          "NAME = Carry\n"
                          "482000\n"
                          "\n"
                          "; a comment line\n"
                          "OTHER = 5\n"
                          "7\n"
                          "$C350\n"
                          "$40, 20, 0x3e8\n"
                          "-1\n"
                          "16\n"),
            0);
  EXPECT_EQ(host_.out.text,
            "Record: 0003, 474000, 06900, 256\r\n"
            "Record: 0004, 482000, 06900, 256\r\n"
            "Record: 0007, 482000, 06900, 256\r\n"
            "Record: 0008, 050000, 06900, 256\r\n"
            "Record: 0020, 050000, 01000, 64\r\n"
            "Record: -0001, 050000, 01000, 64\r\n"
            "Record: 0000, 050000, 01000, 16\r\n");
  EXPECT_EQ(Table().substr(252 + 6 * 36), Record({50000, 0, 1000, 2}));
}

TEST_F(RunTest, ListingChangesNoByteOfTheTable) {
  const std::string description = "NAME = Same\n474000\n482000,10\n$FFFFFFFF,128\n";
  ASSERT_EQ(Compile(description), 0);
  std::string unlisted = Table();
  EXPECT_EQ(host_.out.text, "");
  ASSERT_EQ(Compile(description, {"anything", "more"}), 0);
  EXPECT_EQ(Table(), unlisted);
  EXPECT_EQ(host_.out.text,
            "Record: 0000, 474000, 06875, 64\r\n"
            "Record: 0010, 482000, 06875, 64\r\n"
            "Record: -0001, 482000, 06875, 128\r\n");
}

struct CheckCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string description;
  std::string out;
  int status;
  std::string table;  // what Tavro.dat holds afterwards
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class ChecksTest : public RunTest, public ::testing::WithParamInterface<CheckCase> {};

const std::string kOld = "old table";
const std::string k64(64, 'n');

TEST_P(ChecksTest, StopsWithItsMessageStatusAndTable) {
  const CheckCase& c = GetParam();
  host_.files[kTable] = kOld;
  host_.files["d.txt"] = c.description;
  EXPECT_EQ(RunChantab(c.arguments, host_), c.status);
  EXPECT_EQ(host_.out.text, c.out);
  EXPECT_EQ(host_.err.text, "");
  EXPECT_EQ(Table(), c.table);
}

INSTANTIATE_TEST_SUITE_P(
    AllChecks, ChecksTest,
    ::testing::Values(
        CheckCase{"no_argument", {}, "", "Missing filename\r\n", 1, kOld},
        CheckCase{"only_empty_arguments", {"", ""}, "", "Missing filename\r\n", 1, kOld},
        CheckCase{"empty_file", {"d.txt"}, "", "Missing \"Name = ...\"\r\n", 2, kOld},
        CheckCase{
            "ctrl_z_first", {"d.txt"}, "\x1aNAME = T\n", "Missing \"Name = ...\"\r\n", 2, kOld},
        CheckCase{"empty_names_and_bad_numbers",
                  {"d.txt"},
                  "NAME =\nNAME = ; none\n1,,2\nx\n",
                  "Missing \"Name = ...\"\r\n",
                  2,
                  kOld},
        CheckCase{
            "name_of_65", {"d.txt"}, "NAME = " + k64 + "x\n", "name is too long\"\r\n", 3, kOld},
        CheckCase{"name_of_64", {"d.txt"}, "NAME = " + k64 + "\n", "", 0, Header(k64)},
        CheckCase{"second_name_after_empty",
                  {"d.txt"},
                  "NAME = ;\nNAME = Second\nNAME = Third\n",
                  "",
                  0,
                  Header("Second")},
        CheckCase{"bad_token_on_third_line",
                  {"d.txt", "list"},
                  "NAME = T\n474000\n482000\n490000,1.5\n498000\n",
                  "Record: 0000, 474000, 06875, 64\r\nRecord: 0001, 482000, 06875, 64\r\n"
                  "Conversion error\r\n",
                  4,
                  Header("T") + Record({474000, 0, 6875, 4}) + Record({482000, 1, 6875, 4})},
        CheckCase{"too_many_numbers_first",
                  {"d.txt"},
                  "NAME = T\n1,2,3,4,5\n",
                  "Too many numbers on a line\r\n",
                  4,
                  Header("T")},
        CheckCase{"no_record_lines", {"d.txt", "x"}, "NAME = Empty\n", "", 0, Header("Empty")}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(RunTest, ConsoleGetsEveryLineAtItsEndAndAFileGetsTheBuffer) {
  const std::string description = "NAME = T\n474000\n482000\n";
  host_.out.kind = StandardStream::Kind::kCharacterDevice;
  ASSERT_EQ(CompileListed(description), 0);
  EXPECT_THAT(host_.out.writes, ElementsAre("Record: 0000, 474000, 06875, 64\r\n",
                                            "Record: 0001, 482000, 06875, 64\r\n"));

  host_.out.kind = StandardStream::Kind::kOther;
  host_.out.writes.clear();
  ASSERT_EQ(CompileListed(description), 0);
  EXPECT_THAT(host_.out.writes, ElementsAre("Record: 0000, 474000, 06875, 64\r\n"
                                            "Record: 0001, 482000, 06875, 64\r\n"));
}

TEST_F(RunTest, BufferedOutputKeepsEveryLineInOrder) {
  std::string description = "NAME = Many\n";
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    description += std::to_string(100000 + i) + "\n";
    expected += "Record: 0" + std::to_string(i + 1000).substr(1) + ", " +
                std::to_string(100000 + i) + ", 06875, 64\r\n";
  }
  ASSERT_EQ(CompileListed(description), 0);
  EXPECT_GT(host_.out.writes.size(), 1u);
  EXPECT_EQ(host_.out.text, expected);
}

// Platform failures.

const OsError kLocked{11, ErrorMeaning::kOther, "Resource temporarily unavailable"};
const OsError kIoError{5, ErrorMeaning::kOther, "Input/output error"};
const OsError kNoSpace{28, ErrorMeaning::kOther, "No space left on device"};

std::string Report(const std::string& failure_class, const std::string& message) {
  return "Exception " + failure_class + " in module chantab at 0040A1B2.\r\n" + message +
         "\r\n\r\n";
}

TEST_F(RunTest, MissingDescriptionFileIsReported) {
  host_.files[kTable] = kOld;
  EXPECT_EQ(RunChantab({"missing.txt"}, host_), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "File not found."));
  EXPECT_THAT(host_.err.writes, ElementsAre(::testing::_, "\r\n"));
  EXPECT_EQ(host_.out.text, "");
  EXPECT_EQ(Table(), kOld);
}

TEST_F(RunTest, DescriptionHeldByAnotherProgramIsReported) {
  host_.open_faults.push_back({"d.txt", 1, kLocked});
  EXPECT_EQ(Compile("NAME = T\n1\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 11."));
  EXPECT_EQ(host_.File(kTable), std::nullopt);
}

TEST_F(RunTest, ReadFailureInTheNamePassLeavesNoTable) {
  host_.read_faults.push_back({"d.txt", 1, kIoError});
  EXPECT_EQ(Compile("NAME = T\n1\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 5."));
  EXPECT_EQ(host_.File(kTable), std::nullopt);
  EXPECT_THAT(FileEvents(),
              ElementsAre("open d.txt", "close d.txt", "write stderr", "write stderr"));
}

TEST_F(RunTest, DescriptionNamedLikeTheTableCannotBeReplacedByIt) {
  host_.files[kTable] = "NAME = Self\n474000\n";
  EXPECT_EQ(RunChantab({kTable}, host_), 1);
  EXPECT_EQ(host_.err.text,
            Report("EFCreateError",
                   "Cannot create file \"/work/Tavro.dat\". Resource temporarily unavailable."));
  EXPECT_EQ(Table(), "NAME = Self\n474000\n");
}

TEST_F(RunTest, CreationFailureWithoutSystemTextEndsInPeriodAndSpace) {
  host_.create_fault = OsError{1234, ErrorMeaning::kOther, ""};
  EXPECT_EQ(Compile("NAME = T\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EFCreateError", "Cannot create file \"/work/Tavro.dat\". ."));
}

TEST_F(RunTest, FailedReopenLeavesTheHeaderClosedBeforeTheReport) {
  host_.open_faults.push_back({"d.txt", 2, OsError{13, ErrorMeaning::kAccessDenied, ""}});
  EXPECT_EQ(Compile("NAME = T\n1\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "File access denied."));
  EXPECT_EQ(Table(), Header("T"));
  EXPECT_THAT(FileEvents(), ElementsAre("open d.txt", "create Tavro.dat", "write Tavro.dat 128",
                                        "write Tavro.dat 124", "close d.txt", "open d.txt",
                                        "close Tavro.dat", "write stderr", "write stderr"));
}

TEST_F(RunTest, ReadFailureInTheRecordPassKeepsEarlierRecords) {
  host_.read_chunk = 16;
  // One read for the name pass; the record pass reads "NAME = T\n474000\n", then fails.
  host_.read_faults.push_back({"d.txt", 3, kIoError});
  EXPECT_EQ(CompileListed("NAME = T\n474000\n482000\n490000\n"), 1);
  EXPECT_EQ(Table(), Header("T") + Record({474000, 0, 6875, 4}));
  EXPECT_EQ(host_.out.text + host_.err.text,
            "Record: 0000, 474000, 06875, 64\r\n" + Report("EInOutError", "I/O error 5."));
  std::vector<std::string> events = FileEvents();
  EXPECT_THAT(std::vector(events.end() - 5, events.end()),
              ElementsAre("close Tavro.dat", "close d.txt", "write stdout", "write stderr",
                          "write stderr"));
}

TEST_F(RunTest, FailedCloseOfTheDescriptionIsReported) {
  host_.close_faults.push_back({"d.txt", 2, kIoError});
  EXPECT_EQ(Compile("NAME = T\n1\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 5."));
  EXPECT_EQ(Table(), Header("T") + Record({0, 1, 6875, 4}));
}

TEST_F(RunTest, FailedTableWriteIsNoSuccess) {
  host_.write_fault = testing::FakeHost::Fault{kTable, 4, kNoSpace};
  EXPECT_EQ(Compile("NAME = T\n474000\n482000\n490000\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EWriteError", "Stream write error."));
  EXPECT_EQ(Table(), Header("T") + Record({474000, 0, 6875, 4}));
}

TEST_F(RunTest, ConsoleThatRefusesALineStopsTheRun) {
  host_.out.kind = StandardStream::Kind::kCharacterDevice;
  host_.out.fail = kNoSpace;
  EXPECT_EQ(CompileListed("NAME = T\n474000\n482000\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 28."));
  EXPECT_EQ(Table(), Header("T"));
}

TEST_F(RunTest, MissingStandardOutputFailsAtTheFirstLine) {
  host_.out.kind = StandardStream::Kind::kMissing;
  EXPECT_EQ(CompileListed("NAME = T\n474000\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 105."));
  EXPECT_EQ(Table(), Header("T"));

  EXPECT_EQ(Compile("no name here\n"), 1);
  EXPECT_EQ(host_.err.text,
            Report("EInOutError", "I/O error 105.") + Report("EInOutError", "I/O error 105."));
}

TEST_F(RunTest, ConsoleFailureReplacesTheStatusOfACheck) {
  host_.out.kind = StandardStream::Kind::kCharacterDevice;
  host_.out.fail = kNoSpace;
  EXPECT_EQ(Compile("no name\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 28."));
}

TEST_F(RunTest, BufferedTextRefusedAtTheEndIsReported) {
  host_.out.fail = OsError{32, ErrorMeaning::kOther, "Broken pipe"};
  EXPECT_EQ(CompileListed("NAME = T\n474000\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 32."));
  EXPECT_EQ(Table(), Header("T") + Record({474000, 0, 6875, 4}));
  EXPECT_THAT(FileEvents(), ::testing::IsSupersetOf({"close Tavro.dat"}));
}

TEST_F(RunTest, RefusedHandOverBeforeTheReportIsReportedInstead) {
  host_.out.fail = OsError{32, ErrorMeaning::kOther, "Broken pipe"};
  host_.write_fault = testing::FakeHost::Fault{kTable, 3, kNoSpace};
  EXPECT_EQ(CompileListed("NAME = T\n474000\n"), 1);
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 32."));
}

TEST_F(RunTest, ReportedPlaceIsEightUpperCaseHexDigits) {
  EXPECT_EQ(RunChantab({"missing.txt"}, host_), 1);
  EXPECT_EQ(host_.err.text,
            "Exception EInOutError in module chantab at 0040A1B2.\r\nFile not found.\r\n\r\n");
}

}  // namespace
}  // namespace chantab
