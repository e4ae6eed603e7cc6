#include "driver/run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report/failure.h"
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
  static std::vector<std::string> FileEvents(const testing::FakeHost& host) {
    std::vector<std::string> events;
    for (const std::string& event : host.events) {
      if (!event.starts_with("read ")) {
        events.push_back(event);
      }
    }
    return events;
  }
  std::vector<std::string> FileEvents() const { return FileEvents(host_); }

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

TEST_F(RunTest, TouchesFilesInTheFixedOrderAndHandsOverOutputLast) {
  ASSERT_EQ(CompileListed("NAME = T\n1\n2\n"), 0);
  EXPECT_THAT(FileEvents(),
              ElementsAre("open d.txt", "create Tavro.dat", "write Tavro.dat 128",
                          "write Tavro.dat 124", "close d.txt", "open d.txt", "write Tavro.dat 36",
                          "write Tavro.dat 36", "close Tavro.dat", "close d.txt", "write stdout"));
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

// The program hands the run a read block of its own: whatever its size and
// whatever it held, both passes read through it and the run is the same.
TEST_F(RunTest, ACallersReadBlockChangesNothingOfTheRun) {
  const std::string description = "; first\r\nNAME = Own block\r\n474000, 6900\r\n" +
                                  std::string(300, ' ') + "482000 ; long\n\x1a" + "490000\n";
  ASSERT_EQ(CompileListed(description), 0);
  const std::string table = Table();
  const std::string listing = host_.out.text;
  const std::vector<std::string> events = FileEvents();
  ASSERT_EQ(table.size(), 252u + 2 * 36);

  for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
    SCOPED_TRACE(size);
    testing::FakeHost host;
    host.files["d.txt"] = description;
    std::vector<char> block(size, '#');
    EXPECT_EQ(RunChantab({"d.txt", "x"}, host, block), 0);
    EXPECT_EQ(host.File(kTable), table);
    EXPECT_EQ(host.out.text, listing);
    EXPECT_EQ(FileEvents(host), events);
    // The last read went into the caller's block.
    EXPECT_NE(std::string(block.begin(), block.end()), std::string(size, '#'));
  }
}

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

// Platform failures and what a check leaves to the system.

const OsError kLocked{11, ErrorMeaning::kOther, "Resource temporarily unavailable"};
const OsError kIoError{5, ErrorMeaning::kOther, "Input/output error"};
const OsError kNoSpace{28, ErrorMeaning::kOther, "No space left on device"};
const OsError kBrokenPipe{32, ErrorMeaning::kOther, "Broken pipe"};

std::string Report(const std::string& failure_class, const std::string& message) {
  return "Exception " + failure_class + " in module chantab at 0040A1B2.\r\n" + message +
         "\r\n\r\n";
}

using Arrange = std::function<void(testing::FakeHost&)>;

template <class Failure>
void ThrowOnRead(testing::FakeHost& host, int nth, Failure failure) {
  host.read_throws.push_back({"d.txt", nth, std::make_exception_ptr(failure)});
}

struct FaultCase {
  const char* name;
  Arrange arrange;
  std::string description;  // of d.txt, which the run compiles unless `arrange` names another
  std::string out;
  std::string err;
  int status;
  std::optional<std::string> table;  // Tavro.dat afterwards; nullopt: none
  // The last events of the run, reads left out: the files are let go before
  // standard output is handed over, and the report comes last.
  std::vector<std::string> last_events;
  std::vector<std::string> arguments = {"d.txt"};
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class FaultsTest : public RunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultsTest, EndAsTheToolSaysAndLetGoOfFilesFirst) {
  const FaultCase& c = GetParam();
  host_.files["d.txt"] = c.description;
  if (c.arrange) {
    c.arrange(host_);
  }
  EXPECT_EQ(RunChantab(c.arguments, host_), c.status);
  EXPECT_EQ(host_.out.text, c.out);
  EXPECT_EQ(host_.err.text, c.err);
  if (!c.err.empty()) {  // the text in one write, then its own CR LF
    EXPECT_THAT(host_.err.writes, ElementsAre(::testing::_, "\r\n"));
  }
  EXPECT_EQ(host_.File(kTable), c.table);
  std::vector<std::string> events = FileEvents();
  ASSERT_GE(events.size(), c.last_events.size());
  EXPECT_EQ(
      std::vector(events.end() - static_cast<std::ptrdiff_t>(c.last_events.size()), events.end()),
      c.last_events);
}

const std::string kThreeLines = "NAME = T\n474000\n482000\n490000\n";
const std::string kListedFirst = "Record: 0000, 474000, 06875, 64\r\n";
const std::string kRecord0 = Record({474000, 0, 6875, 4});
const std::string kRecord1 = Record({482000, 1, 6875, 4});
const std::string kRecord2 = Record({490000, 2, 6875, 4});
const std::vector<std::string> kReport = {"write stderr", "write stderr"};

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    AllFaults, FaultsTest,
    ::testing::Values(
        FaultCase{"missing_description",
                  [](testing::FakeHost& host) { host.files[kTable] = kOld; },
                  "",
                  "",
                  "Exception EInOutError in module chantab at 0040A1B2.\r\nFile not found.\r\n"
                  "\r\n",
                  1,
                  kOld,
                  {"open missing.txt", "write stderr", "write stderr"},
                  {"missing.txt"}},
        FaultCase{"description_held_by_another_program",
                  [](testing::FakeHost& host) { host.open_faults.push_back({"d.txt", 1, kLocked}); },
                  "NAME = T\n1\n",
                  "",
                  Report("EInOutError", "I/O error 11."),
                  1,
                  std::nullopt,
                  Then({"open d.txt"}, kReport)},
        FaultCase{"read_failure_in_the_name_pass",
                  [](testing::FakeHost& host) { host.read_faults.push_back({"d.txt", 1, kIoError}); },
                  "NAME = T\n1\n",
                  "",
                  Report("EInOutError", "I/O error 5."),
                  1,
                  std::nullopt,
                  Then({"open d.txt", "close d.txt"}, kReport)},
        FaultCase{"description_named_like_the_table",
                  [](testing::FakeHost& host) { host.files[kTable] = "NAME = Self\n474000\n"; },
                  "",
                  "",
                  Report("EFCreateError",
                         "Cannot create file \"/work/Tavro.dat\". Resource temporarily unavailable."),
                  1,
                  "NAME = Self\n474000\n",
                  Then({"open Tavro.dat", "create Tavro.dat", "close Tavro.dat"}, kReport),
                  {kTable}},
        FaultCase{"creation_failure_without_system_text",
                  [](testing::FakeHost& host) {
                    host.create_fault = OsError{1234, ErrorMeaning::kOther, ""};
                  },
                  "NAME = T\n",
                  "",
                  Report("EFCreateError", "Cannot create file \"/work/Tavro.dat\". ."),
                  1,
                  std::nullopt,
                  Then({"create Tavro.dat", "close d.txt"}, kReport)},
        FaultCase{"failed_reopen",
                  [](testing::FakeHost& host) {
                    host.open_faults.push_back(
                        {"d.txt", 2, OsError{13, ErrorMeaning::kAccessDenied, ""}});
                  },
                  "NAME = T\n1\n",
                  "",
                  Report("EInOutError", "File access denied."),
                  1,
                  Header("T"),
                  Then({"open d.txt", "create Tavro.dat", "write Tavro.dat 128",
                        "write Tavro.dat 124", "close d.txt", "open d.txt", "close Tavro.dat"},
                       kReport)},
        FaultCase{"read_failure_in_the_record_pass",
                  [](testing::FakeHost& host) {
                    host.read_chunk = 16;
                    // One read for the name pass; the record pass reads
                    // "NAME = T\n474000\n", then fails.
                    host.read_faults.push_back({"d.txt", 3, kIoError});
                  },
                  kThreeLines,
                  kListedFirst,
                  Report("EInOutError", "I/O error 5."),
                  1,
                  Header("T") + kRecord0,
                  Then({"write Tavro.dat 36", "close Tavro.dat", "close d.txt", "write stdout"},
                       kReport),
                  {"d.txt", "x"}},
        FaultCase{"failed_close_of_the_description",
                  [](testing::FakeHost& host) {
                    host.close_faults.push_back({"d.txt", 2, kIoError});
                  },
                  "NAME = T\n1\n",
                  "",
                  Report("EInOutError", "I/O error 5."),
                  1,
                  Header("T") + Record({0, 1, 6875, 4}),
                  Then({"close Tavro.dat", "close d.txt"}, kReport)},
        FaultCase{"failed_table_write",
                  [](testing::FakeHost& host) {
                    host.write_fault = testing::FakeHost::Fault{kTable, 4, kNoSpace};
                  },
                  kThreeLines,
                  "",
                  Report("EWriteError", "Stream write error."),
                  1,
                  Header("T") + kRecord0,
                  Then({"write Tavro.dat 36", "close Tavro.dat", "close d.txt"}, kReport)},
        FaultCase{"failed_table_close",
                  [](testing::FakeHost& host) {
                    host.close_faults.push_back({kTable, 1, kNoSpace});
                  },
                  kThreeLines,
                  kListedFirst + "Record: 0001, 482000, 06875, 64\r\n"
                                 "Record: 0002, 490000, 06875, 64\r\n",
                  Report("EWriteError", "Stream write error."),
                  1,
                  Header("T") + kRecord0 + kRecord1 + kRecord2,
                  Then({"write Tavro.dat 36", "close Tavro.dat", "close d.txt", "write stdout"},
                       kReport),
                  {"d.txt", "x"}},
        FaultCase{"failed_table_close_after_another_failure_stays_quiet",
                  [](testing::FakeHost& host) {
                    host.read_chunk = 16;
                    host.read_faults.push_back({"d.txt", 3, kIoError});
                    host.close_faults.push_back({kTable, 1, kNoSpace});
                    host.close_faults.push_back({"d.txt", 2, kNoSpace});
                  },
                  kThreeLines,
                  "",
                  Report("EInOutError", "I/O error 5."),
                  1,
                  Header("T") + kRecord0,
                  Then({"close Tavro.dat", "close d.txt"}, kReport)},
        FaultCase{"console_refuses_a_line",
                  [](testing::FakeHost& host) {
                    host.out.kind = StandardStream::Kind::kCharacterDevice;
                    host.out.fail = kNoSpace;
                  },
                  "NAME = T\n474000\n482000\n",
                  "",
                  Report("EInOutError", "I/O error 28."),
                  1,
                  Header("T"),
                  Then({"write stdout", "close Tavro.dat", "close d.txt"}, kReport),
                  {"d.txt", "x"}},
        FaultCase{"missing_standard_output_at_the_first_line",
                  [](testing::FakeHost& host) {
                    host.out.kind = StandardStream::Kind::kMissing;
                  },
                  "NAME = T\n474000\n",
                  "",
                  Report("EInOutError", "I/O error 105."),
                  1,
                  Header("T"),
                  Then({"close Tavro.dat", "close d.txt"}, kReport),
                  {"d.txt", "x"}},
        FaultCase{"missing_standard_output_at_a_check",
                  [](testing::FakeHost& host) {
                    host.out.kind = StandardStream::Kind::kMissing;
                  },
                  "no name here\n",
                  "",
                  Report("EInOutError", "I/O error 105."),
                  1,
                  std::nullopt,
                  Then({"open d.txt", "close d.txt"}, kReport)},
        FaultCase{"console_failure_replaces_the_status_of_a_check",
                  [](testing::FakeHost& host) {
                    host.out.kind = StandardStream::Kind::kCharacterDevice;
                    host.out.fail = kNoSpace;
                  },
                  "no name\n",
                  "",
                  Report("EInOutError", "I/O error 28."),
                  1,
                  std::nullopt,
                  Then({"write stdout", "close d.txt"}, kReport)},
        FaultCase{"buffered_text_refused_at_the_end",
                  [](testing::FakeHost& host) { host.out.fail = kBrokenPipe; },
                  "NAME = T\n474000\n",
                  "",
                  Report("EInOutError", "I/O error 32."),
                  1,
                  Header("T") + kRecord0,
                  Then({"close Tavro.dat", "close d.txt", "write stdout"}, kReport),
                  {"d.txt", "x"}},
        FaultCase{"refused_hand_over_is_reported_instead",
                  [](testing::FakeHost& host) {
                    host.out.fail = kBrokenPipe;
                    host.write_fault = testing::FakeHost::Fault{kTable, 3, kNoSpace};
                  },
                  "NAME = T\n474000\n",
                  "",
                  Report("EInOutError", "I/O error 32."),
                  1,
                  Header("T"),
                  Then({"close Tavro.dat", "close d.txt", "write stdout"}, kReport),
                  {"d.txt", "x"}},
        FaultCase{"line_longer_than_a_string_can_hold",
                  [](testing::FakeHost& host) {
                    ThrowOnRead(host, 3, std::length_error("basic_string::_M_create"));
                  },
                  kThreeLines,
                  "",
                  Report("EOutOfMemory", "Out of memory."),
                  1,
                  Header("T"),
                  Then({"close Tavro.dat", "close d.txt"}, kReport)},
        FaultCase{"memory_runs_out_in_the_name_pass",
                  [](testing::FakeHost& host) { ThrowOnRead(host, 1, std::bad_alloc()); },
                  kThreeLines,
                  "",
                  Report("EOutOfMemory", "Out of memory."),
                  1,
                  std::nullopt,
                  Then({"open d.txt", "close d.txt"}, kReport)},
        FaultCase{"unexpected_failure_still_ends_with_a_report",
                  [](testing::FakeHost& host) {
                    ThrowOnRead(host, 3, std::runtime_error("something unforeseen"));
                  },
                  kThreeLines,
                  "",
                  "Exception Exception in module chantab at 00000000.\r\n"
                  "something unforeseen.\r\n\r\n",
                  1,
                  Header("T"),
                  Then({"close Tavro.dat", "close d.txt"}, kReport)},
        // A check ends the run as the end of the process would: the files are
        // let go without a word, and the check's message and status stand.
        FaultCase{"check_in_the_record_pass_ignores_failed_closes",
                  [](testing::FakeHost& host) {
                    host.close_faults.push_back({kTable, 1, kNoSpace});
                    host.close_faults.push_back({"d.txt", 2, kIoError});
                  },
                  "NAME = T\n474000\n1.5\n",
                  kListedFirst + "Conversion error\r\n",
                  "",
                  4,
                  Header("T") + kRecord0,
                  {"write Tavro.dat 36", "close Tavro.dat", "close d.txt", "write stdout"},
                  {"d.txt", "x"}},
        FaultCase{"check_after_the_name_pass_ignores_a_failed_close",
                  [](testing::FakeHost& host) {
                    host.close_faults.push_back({"d.txt", 1, kIoError});
                  },
                  "NAME =\n",
                  "Missing \"Name = ...\"\r\n",
                  "",
                  2,
                  std::nullopt,
                  {"open d.txt", "close d.txt", "write stdout"}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// An editor saves by renaming a new file over the description between the
// two passes: the re-open fails as one that could not open the file at all,
// rather than give the table the name of one file and the records of the
// other. The file it opened by mistake is let go at once.
TEST_F(RunTest, DescriptionRenamedOverBeforeTheReopenFailsTheReopen) {
  host_.replacements.push_back({"d.txt", 2, "NAME = New\n474000\n482000\n"});
  EXPECT_EQ(CompileListed("NAME = T\n1\n"), 1);
  EXPECT_EQ(host_.out.text, "");
  EXPECT_EQ(host_.err.text, Report("EInOutError", "I/O error 116."));
  EXPECT_EQ(Table(), Header("T"));
  EXPECT_THAT(FileEvents(),
              ElementsAre("open d.txt", "create Tavro.dat", "write Tavro.dat 128",
                          "write Tavro.dat 124", "close d.txt", "replace d.txt", "open d.txt",
                          "close d.txt", "close Tavro.dat", "write stderr", "write stderr"));
}

TEST_F(RunTest, LastResortReportsWhatEscapedTheRun) {
  struct Case {
    const char* name;
    std::exception_ptr failure;  // null: no std::exception at all
    std::string err;
  };
  EFCreateError raised("Cannot create file \"/w/Tavro.dat\". Busy");
  raised.set_place(&raised);
  const Case cases[] = {
      {"unforeseen", std::make_exception_ptr(std::runtime_error("unforeseen")),
       "Exception Exception in module chantab at 00000000.\r\nunforeseen.\r\n\r\n"},
      {"memory", std::make_exception_ptr(std::bad_alloc()),
       "Exception EOutOfMemory in module chantab at 00000000.\r\nOut of memory.\r\n\r\n"},
      {"own_class", std::make_exception_ptr(raised),
       Report("EFCreateError", "Cannot create file \"/w/Tavro.dat\". Busy.")},
      {"no_std_exception", nullptr,
       "Exception Exception in module chantab at 00000000.\r\nUnknown failure.\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.err.text.clear();
    const std::exception* failure = nullptr;
    try {
      if (c.failure) {
        std::rethrow_exception(c.failure);
      }
    } catch (const std::exception& caught) {
      failure = &caught;
      EXPECT_EQ(ReportEscaped(failure, host_), 1);
    }
    if (!c.failure) {
      EXPECT_EQ(ReportEscaped(nullptr, host_), 1);
    }
    EXPECT_EQ(host_.err.text, c.err);
  }
  host_.err.fail = kIoError;  // a report that cannot be written changes nothing
  EXPECT_EQ(ReportEscaped(nullptr, host_), 1);
}

}  // namespace
}  // namespace chantab
