/*
 * Runs the chantab-inspect program against a fake host and checks its exit status, standard output
 * and standard error, often to the exact byte. A test puts files or standard input into the host,
 * calls Inspect with the arguments as typed, then reads Out and Err, which hold the text of the
 * latest run alone. Tables are not kept as fixtures but compiled from short descriptions by
 * CompileInMemory, and some tests then change single bytes to get a damaged one. The statuses form
 * a contract: 0 for success, 1 for a failed command, 2 for a usage fault, while diff gives 1 for a
 * difference and 2 for trouble.
 */
#include "programs/inspect_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/compile_in_memory.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Each test runs the program in memory: files in the fake host, the output
// streams captured.
class InspectTest : public ::testing::Test {
 protected:
  // Replaces a file already stored under that path. The bytes are kept as they are, so tables and
  // texts with zero bytes go in the same way.
  void WriteFile(const std::string& path, const std::string& bytes) { host_.files[path] = bytes; }

  // Clears the captured text first, so Out and Err never mix two runs. Nothing else is reset:
  // files, standard input, the event log and injected failures stay in host_ until the test
  // changes them, and a test that needs them gone must clear them itself.
  int Inspect(const std::vector<std::string>& arguments) {
    host_.out.text.clear();
    host_.err.text.clear();
    return programs::RunInspectProgram(arguments, host_);
  }
  std::string Out() const { return host_.out.text; }
  std::string Err() const { return host_.err.text; }

  // GoogleTest builds a new fixture for each test, so files and failures set here do not reach the
  // next test.
  testing::FakeHost host_;
};

TEST_F(InspectTest, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(Inspect({"--help"}), 0);
  EXPECT_THAT(Out(), StartsWith("Usage: chantab-inspect COMMAND"));
  for (std::string command :
       {"check", "diff", "dump", "explain", "export", "format", "import", "plot"}) {
    EXPECT_EQ(Inspect({command, "--help"}), 0);
    EXPECT_THAT(Out(), StartsWith("Usage: chantab-inspect " + command));
  }
  EXPECT_EQ(Inspect({"--version"}), 0);
  // std::regex: GoogleTest's own regular expressions are simpler on Windows.
  EXPECT_TRUE(std::regex_match(Out(), std::regex("chantab-inspect [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << Out();
  // Covers the --version run only, since each call of Inspect empties the captured streams.
  EXPECT_THAT(Err(), IsEmpty());
}

TEST_F(InspectTest, UsageFaultsExitWithTwoAndSayWhyOnStandardError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string first_line;  // of standard error
  };
  // The two ways to give an empty file name, '--output=' and '-o' with an empty argument, must end
  // in the same message, and the message uses the long name whichever form was typed.
  const Case cases[] = {
      {{}, "Usage: chantab-inspect COMMAND [OPTION]... [ARGUMENT]..."},
      {{"compile"}, "chantab-inspect: unknown command 'compile'"},
      {{"check"}, "chantab-inspect: check: no description file given"},
      {{"check", "--strict", "a.txt"}, "chantab-inspect: check: unknown option '--strict'"},
      {{"dump", "a", "b"}, "chantab-inspect: dump: more than one table given"},
      {{"dump", "--listing", "--json"},
       "chantab-inspect: dump: --listing and --json exclude each other"},
      {{"dump", "--json=yes"}, "chantab-inspect: dump: option '--json' takes no value"},
      {{"import", "--name", "a;b", "x"},
       "chantab-inspect: import: --name: the table name holds ;, which no NAME line can carry"},
      {{"import", "x", "--name"}, "chantab-inspect: import: option '--name' needs a value"},
      {{"plot", "-o"}, "chantab-inspect: plot: option '-o' needs a value"},
      {{"plot", "--output="}, "chantab-inspect: plot: --output: the file name is empty"},
      {{"plot", "-o", ""}, "chantab-inspect: plot: --output: the file name is empty"},
      {{"--version", "x"}, "chantab-inspect: '--version' takes no argument, but 'x' was given"},
      {{"--help", "dump"}, "chantab-inspect: '--help' takes no argument, but 'dump' was given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    EXPECT_EQ(Inspect(c.arguments), 2);
    EXPECT_THAT(Out(), IsEmpty());
    // Only the first line is compared. Without a newline, find gives npos and substr returns the
    // whole text, so a message that lacks its line end still shows up in full on failure.
    EXPECT_EQ(Err().substr(0, Err().find('\n')), c.first_line);
    // A run without arguments prints the usage itself, so the closing hint is expected only when
    // something was typed.
    if (!c.arguments.empty()) {
      // The hint names the command once one is recognized: 'dump a b' ends with "Try
      // 'chantab-inspect dump --help'.", while the unknown 'compile' and the program's own options
      // end with "Try 'chantab-inspect --help'.".
      std::string command = c.arguments[0].starts_with("-") || c.arguments[0] == "compile"
                                ? ""
                                : " " + c.arguments[0];
      EXPECT_THAT(Err(), EndsWith("\nTry 'chantab-inspect" + command + " --help'.\n"));
    }
  }
}

// No command takes an option twice, the last silently, nor --help with
// operands, which it would otherwise ignore.
TEST_F(InspectTest, EveryCommandRefusesARepeatedOptionAndHelpWithOperands) {
  struct Case {
    std::vector<std::string> arguments;
    std::string first_line;  // of standard error, after "chantab-inspect: COMMAND: "
  };
  // Starts with the closing quote, so a case writes "option '--json" + repeated and gets "option
  // '--json' given more than once".
  const std::string repeated = "' given more than once";
  // The refusal names the first operand wherever --help stands: 'diff a --help b' complains of
  // 'a'. After '--' a lone '-' is an operand too. Repeats are counted by option, not by spelling,
  // so '-i' with '--in-place' and '-o' with '--output=' are caught and reported under the long
  // name.
  const Case cases[] = {
      {{"check", "--help", "a.txt"}, "'--help' takes no argument, but 'a.txt' was given"},
      {{"check", "--werror", "--werror", "a.txt"}, "option '--werror" + repeated},
      {{"diff", "a", "--help", "b"}, "'--help' takes no argument, but 'a' was given"},
      {{"diff", "--json", "--json", "a", "b"}, "option '--json" + repeated},
      {{"dump", "--help", "x"}, "'--help' takes no argument, but 'x' was given"},
      {{"dump", "--help", "--help"}, "option '--help" + repeated},
      {{"dump", "--json", "--json"}, "option '--json" + repeated},
      {{"explain", "-h", "x"}, "'--help' takes no argument, but 'x' was given"},
      {{"export", "--help", "--", "-"}, "'--help' takes no argument, but '-' was given"},
      {{"export", "--format", "dvbv5", "--format=channel"}, "option '--format" + repeated},
      {{"format", "--help", "a.txt"}, "'--help' takes no argument, but 'a.txt' was given"},
      {{"format", "-i", "--in-place", "a.txt"}, "option '--in-place" + repeated},
      {{"import", "x", "--help"}, "'--help' takes no argument, but 'x' was given"},
      {{"import", "--name", "A", "--name", "B", "x"}, "option '--name" + repeated},
      {{"lsp", "--help", "x"}, "'--help' takes no argument, but 'x' was given"},
      {{"lsp", "--stdio", "--stdio"}, "option '--stdio" + repeated},
      {{"plot", "--help", "Tavro.dat"}, "'--help' takes no argument, but 'Tavro.dat' was given"},
      {{"plot", "-o", "a.svg", "-o", "b.svg"}, "option '--output" + repeated},
      {{"plot", "-o", "a.svg", "--output=b.svg"}, "option '--output" + repeated},
  };
  // Collects the commands that have a case, to be compared below with the commands the usage
  // lists. A new command in the usage without a case here makes the test fail.
  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + ": " + c.first_line);
    covered.insert(c.arguments[0]);
    EXPECT_EQ(Inspect(c.arguments), 2);
    EXPECT_THAT(Out(), IsEmpty());
    EXPECT_EQ(Err(), "chantab-inspect: " + c.arguments[0] + ": " + c.first_line +
                         "\nTry 'chantab-inspect " + c.arguments[0] + " --help'.\n");
  }
  // Each command of the program's usage has its cases.
  ASSERT_EQ(Inspect({"--help"}), 0);
  std::istringstream usage(Out());
  std::set<std::string> commands;
  // The empty body skips everything up to the "Commands:" heading. If the heading were gone, this
  // loop would drain the stream, no command would be found and the final comparison would fail
  // instead of passing unnoticed.
  for (std::string line; std::getline(usage, line) && line != "Commands:";) {
  }
  for (std::string line; std::getline(usage, line) && !line.empty();) {
    if (line.starts_with("  ") && line[2] != ' ') {  // not a summary under its synopsis
      // For a line that starts "  dump ", the next space is at index 6, so 6 - 2 = 4 characters
      // from index 2 give "dump". If no space follows the name, the count becomes huge and substr
      // cuts it at the end of the line.
      commands.insert(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  EXPECT_EQ(covered, commands);
}

TEST_F(InspectTest, CheckExitsWithOneOnErrorsOrWithWerrorOnWarnings) {
  WriteFile("clean.txt", "NAME = N\n474000\n");
  WriteFile("warned.txt", "NAME = N\n474000, 65\n");
  WriteFile("broken.txt", "NAME = N\n474000, 12a\n");
  // A warning alone leaves the status at 0. The position 2:9 counts from 1: in "474000, 65" the
  // number takes columns 1 to 6, the comma 7, the blank 8, and 65 starts at column 9.
  EXPECT_EQ(Inspect({"check", "clean.txt", "warned.txt"}), 0);
  EXPECT_EQ(Out(),
            "clean.txt: table \"N\", 1 record, 0 errors, 0 warnings\n"
            "warned.txt:2:9: warning: 65 sets the record index, not a constellation size (64?)\n"
            "warned.txt: table \"N\", 1 record, 0 errors, 1 warning\n");
  EXPECT_EQ(Inspect({"check", "--werror", "warned.txt"}), 1);
  EXPECT_EQ(Inspect({"check", "broken.txt"}), 1);
  // One unreadable file is enough for status 1, even though the other file has no errors.
  EXPECT_EQ(Inspect({"check", "clean.txt", "missing.txt"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: missing.txt: No such file or directory\n");
}

TEST_F(InspectTest, DumpReadsTavroDatByDefaultAndRefusesWhatItCannotDescribe) {
  // The 5 in the second line sets the record index, so the listing below shows records 0000 and
  // 0005. The fields left out come back as 06875 and 64.
  Compiled compiled = CompileInMemory("NAME = N\n474000\n482000, 5\n");
  WriteFile("Tavro.dat", *compiled.table);
  EXPECT_EQ(Inspect({"dump"}), 0);
  EXPECT_THAT(Out(), HasSubstr("NAME = N\n474000\n482000, 5\n"));
  EXPECT_EQ(Inspect({"dump", "--listing"}), 0);
  EXPECT_EQ(Out(), "Record: 0000, 474000, 06875, 64\r\nRecord: 0005, 482000, 06875, 64\r\n");

  // Two records make 252 + 2 * 36 = 324 bytes, so the added "xy" gives 326 and leaves 2 bytes over
  // from offset 324. The changed byte is number 29 of record 0, at file offset 252 + 29 = 281.
  // Both deviations must be reported, not just the first.
  std::string odd = *compiled.table + "xy";
  odd[252 + 29] = 7;
  WriteFile("odd.dat", odd);
  EXPECT_EQ(Inspect({"dump", "odd.dat"}), 1);
  EXPECT_THAT(Out(), IsEmpty());
  EXPECT_EQ(Err(),
            "chantab-inspect: odd.dat: the file is 326 bytes, not 252 plus a multiple of 36: 2 "
            "bytes after the last whole record, from file offset 324\n"
            "chantab-inspect: odd.dat: record 0, file offset 281: 0x07 where chantab writes "
            "0x01\n");
  // The same file that a plain dump refuses goes through with --json: the records are still
  // printed, the reasons turn into warnings and the status is 0.
  EXPECT_EQ(Inspect({"dump", "--json", "odd.dat"}), 0);
  EXPECT_THAT(Out(), HasSubstr("\"index\": 5"));
  EXPECT_THAT(Err(), HasSubstr("warning: the file is 326 bytes"));
  EXPECT_EQ(Inspect({"dump", "missing.dat"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: missing.dat: No such file or directory\n");
}

TEST_F(InspectTest, ImportWarnsOnStandardErrorAndPlotWritesItsFile) {
  WriteFile("scan", "# Net\nC 330000000 6900000 NONE QAM256\nT 474000000 8MHz\n");
  EXPECT_EQ(Inspect({"import", "--name=Own", "scan"}), 0);
  EXPECT_THAT(Out(), HasSubstr("NAME = Own\n"));
  EXPECT_THAT(Out(), HasSubstr("330000, 6900, 256\n"));
  EXPECT_EQ(Err(), "scan:3: warning: entry skipped: \"T\" entries are not DVB-C\n");

  WriteFile("Tavro.dat", *CompileInMemory("NAME = N\n474000\n").table);
  EXPECT_EQ(Inspect({"plot", "-o", "plan.svg"}), 0);
  EXPECT_THAT(Out(), IsEmpty());
  // value_or turns a picture that was not written into a failed match, where dereferencing the
  // empty optional would be undefined.
  EXPECT_THAT(host_.File("plan.svg").value_or(""), StartsWith("<svg "));
  EXPECT_EQ(Inspect({"plot", "Tavro.dat"}), 0);
  EXPECT_THAT(Out(), StartsWith("<svg "));
}

// A TABLE operand may be a table or a description, which chantab's own code
// compiles in memory; anything else is refused in one line.
TEST_F(InspectTest, EveryCommandTakesADescriptionWhereItTakesATable) {
  const std::string description = "NAME = Net\n474000, 6900, 256\n482000\n";
  const std::string table = *CompileInMemory(description).table;
  WriteFile("lineup.txt", description);
  WriteFile("Tavro.dat", table);
  const std::vector<std::vector<std::string>> runs = {
      {"dump", "--listing"},
      {"dump", "--json"},
      {"export"},
      {"export", "--format", "channel"},
      {"plot"},
  };
  // Takes a copy of each run, because the operand is appended and then swapped. The output for the
  // table is the reference, and the description must give the same bytes with no warning.
  for (std::vector<std::string> arguments : runs) {
    SCOPED_TRACE(arguments.back());
    arguments.push_back("Tavro.dat");
    ASSERT_EQ(Inspect(arguments), 0);
    std::string from_table = Out();
    arguments.back() = "lineup.txt";
    EXPECT_EQ(Inspect(arguments), 0);
    EXPECT_EQ(Out(), from_table);
    EXPECT_THAT(Err(), IsEmpty());
  }
  EXPECT_EQ(Inspect({"dump", "lineup.txt"}), 0);
  EXPECT_THAT(Out(), HasSubstr("NAME = Net\n474000, 6900, 256\n482000\n"));
  // Status 0 from diff means no difference, so the description compiles to the very content of the
  // stored table.
  EXPECT_EQ(Inspect({"diff", "Tavro.dat", "lineup.txt"}), 0);
}

TEST_F(InspectTest, EveryTableCommandReadsAFileOneWay) {
  const std::string table = *CompileInMemory("NAME = Net\n474000\n482000\n").table;
  // A description whose first byte is 01 and whose size fits a table of 1 record.
  std::string lookalike = "\x01NAME = N\n474000\n";
  // 252 + 36 = 288 bytes is the size of a table with one record. Size and first byte both suggest
  // a table, yet the file must be read as a description because it compiles.
  lookalike.resize(288, '\n');
  WriteFile("lookalike.txt", lookalike);
  WriteFile("cut.dat", table.substr(0, 200));
  WriteFile("stopped.txt", "NAME = Net\n113000, 69OO\n");
  // The length 20 is given because the bytes hold zeros; without it the string would end at the
  // first one.
  WriteFile("photo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20));
  // Padded with zero bytes, which chantab reads as blanks: it compiles.
  WriteFile("zeros42.txt", "NAME=x\n474000\n" + std::string(42, '\0'));
  WriteFile("zeros500.txt", "NAME=x\n474000\n" + std::string(500, '\0'));
  // A control byte is a blank to chantab too: it stops at line 3.
  WriteFile("control.txt", "NAME=x\n474000,\x01 6900\n48200O\n");
  struct Case {
    const char* file;
    int status;  // of plot, dump, dump --listing and export; diff gives 2 for 1
    std::string err;
  };
  // All five runs must print the same error for a file, which shows that the commands share one
  // way of deciding between table and description.
  const Case cases[] = {
      {"lookalike.txt", 0, ""},
      {"cut.dat", 1,
       "chantab-inspect: cut.dat: truncated table: the file is 200 bytes, shorter than the "
       "252-byte header\n"},
      {"stopped.txt", 1,
       "chantab-inspect: stopped.txt: chantab stops with status 4: Conversion error "
       "('chantab-inspect check' shows where)\n"},
      {"zeros42.txt", 0, ""},
      {"zeros500.txt", 0, ""},
      {"control.txt", 1,
       "chantab-inspect: control.txt: chantab stops with status 4: Conversion error "
       "('chantab-inspect check' shows where)\n"},
      // chantab reads every file as a description; a Ctrl-Z ends this one early.
      {"photo.png", 1,
       "chantab-inspect: photo.png: chantab stops with status 2: Missing \"Name = ...\" "
       "('chantab-inspect check' shows where)\n"},
  };
  for (const Case& c : cases) {
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"plot"}, {"dump"}, {"dump", "--listing"}, {"export"}, {"diff", "Tavro.dat"}}) {
      SCOPED_TRACE(std::string(c.file) + " " + arguments.front());
      WriteFile("Tavro.dat", table);
      arguments.push_back(c.file);
      int status = Inspect(arguments);
      if (arguments.front() == "diff") {
        // Each readable file here differs from Tavro.dat, so diff answers 1 where the other
        // commands answer 0. For an unreadable file its status is 2 where theirs is 1.
        EXPECT_EQ(status, c.status == 0 ? 1 : 2);
      } else {
        EXPECT_EQ(status, c.status);
      }
      EXPECT_EQ(Err(), c.err);
      if (c.status != 0) {
        EXPECT_THAT(Out(), IsEmpty());
      }
    }
  }
  // A table whose header has a byte chantab would not write is still a table.
  std::string odd = table;
  odd[0] = 2;
  WriteFile("odd.dat", odd);
  EXPECT_EQ(Inspect({"dump", "--listing", "odd.dat"}), 0);
  EXPECT_EQ(Out(), "Record: 0000, 474000, 06875, 64\r\nRecord: 0001, 482000, 06875, 64\r\n");
}

// A file chantab does not compile that looks like a table is a table to
// every command, each warning of the same bytes; plot draws no empty plan.
TEST_F(InspectTest, EveryRecordReaderWarnsOfAHeaderChantabWouldNotWrite) {
  std::string stray = *CompileInMemory("NAME = Net\n474000\n").table;
  // Offset 100 lies in the 252-byte header, so the record stays intact and plot can still draw it,
  // with a warning and status 0.
  stray[100] = 0;
  struct Case {
    const char* file;
    std::string bytes;
    std::string warnings;
    int plot_status;
    std::string plot_err;      // after the warnings
    std::string dump_refusal;  // one of dump's reasons
  };
  // A block is reported once, at its first deviating byte. The zero file also deviates at offset
  // 100, where 0x40 belongs, but block A is named for offset 0 alone. Its single record starts at
  // 252, so the reported offset 268 is byte 16 of that record.
  const Case cases[] = {
      {"stray.dat", stray,
       "chantab-inspect: stray.dat: warning: header block A, file offset 100: 0x00 where chantab "
       "writes 0x40: not a table chantab wrote\n",
       0, "", "stray.dat: header block A, file offset 100: 0x00 where chantab writes 0x40\n"},
      {"zeros.dat", std::string(288, '\0'),
       "chantab-inspect: zeros.dat: warning: header block A, file offset 0: 0x00 where chantab "
       "writes 0x01: not a table chantab wrote\n"
       "chantab-inspect: zeros.dat: warning: header block B, file offset 136: 0x00 where chantab "
       "writes 0xF1: not a table chantab wrote\n"
       "chantab-inspect: zeros.dat: warning: record 0, file offset 268: 0x00 where chantab "
       "writes 0x40: not a table chantab wrote\n",
       1, "chantab-inspect: plot: no record of zeros.dat has a frequency, so no plan is drawn\n",
       "zeros.dat: header block A, file offset 0: 0x00 where chantab writes 0x01\n"},
  };
  for (const Case& c : cases) {
    WriteFile(c.file, c.bytes);
    for (const char* command : {"dump", "export", "plot"}) {
      SCOPED_TRACE(std::string(c.file) + " " + command);
      std::vector<std::string> arguments = {command, c.file};
      if (arguments[0] == "dump") {
        // A plain dump would refuse these files, so the warnings can be compared with those of
        // export and plot only through --json. The refusal is checked after the loop.
        arguments.insert(arguments.begin() + 1, "--json");
      }
      int status = Inspect(arguments);
      EXPECT_THAT(Err(), StartsWith(c.warnings));
      if (arguments[0] == "plot") {
        EXPECT_EQ(status, c.plot_status);
        EXPECT_EQ(Err(), c.warnings + c.plot_err);
        // The output must be empty exactly when plot fails, so no empty picture comes with the
        // error.
        EXPECT_EQ(Out().empty(), c.plot_status != 0);
      }
    }
    // dump names what keeps it from being a description, from the same bytes.
    EXPECT_EQ(Inspect({"dump", c.file}), 1);
    EXPECT_THAT(Err(), HasSubstr(c.dump_refusal));
  }
}

TEST_F(InspectTest, ImportFailsWhenNoChannelComesThrough) {
  // Three ways to have no usable channel: an empty file, a channel file with only a DVB-T entry,
  // and binary data. The last literal is split after \x7f because the E that follows is a
  // hexadecimal digit and would be taken into the escape.
  const std::string files[] = {"", "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n",
                               std::string("\x7f"
                                           "ELF\x02\x01\x01\0\0\0",
                                           10)};
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    WriteFile("scan", bytes);
    EXPECT_EQ(Inspect({"import", "scan"}), 1);
    EXPECT_THAT(Out(), IsEmpty());
    EXPECT_THAT(Err(), HasSubstr("chantab-inspect: import: no DVB-C channel came through, so no "
                                 "description is written\n"));
  }
}

TEST_F(InspectTest, ListingAndJsonWarnAboutBytesChantabWouldNotWrite) {
  Compiled compiled = CompileInMemory("NAME = N\n474000\n");
  ASSERT_EQ(compiled.status, 0);
  std::string table = *compiled.table;
  // Changes the first header byte from 0x01 to 0x02. Neither option may refuse the table for it,
  // and both must give the identical warning.
  table[0] = 2;
  WriteFile("Tavro.dat", table);
  for (const char* option : {"--listing", "--json"}) {
    EXPECT_EQ(Inspect({"dump", option}), 0);
    EXPECT_EQ(Err(),
              "chantab-inspect: Tavro.dat: warning: header block A, file offset 0: 0x02 where "
              "chantab writes 0x01: not a table chantab wrote\n");
  }
}

TEST_F(InspectTest, DashNamesStandardInputAndStandardOutput) {
  host_.input = "NAME = N\n474000\n";
  EXPECT_EQ(Inspect({"check", "-"}), 0);
  EXPECT_EQ(Out(), "-: table \"N\", 1 record, 0 errors, 0 warnings\n");

  host_.input = *CompileInMemory("NAME = N\n474000\n").table;
  EXPECT_EQ(Inspect({"dump", "--listing", "-"}), 0);
  EXPECT_EQ(Out(), "Record: 0000, 474000, 06875, 64\r\n");

  WriteFile("Tavro.dat", host_.input);
  EXPECT_EQ(Inspect({"plot", "-o", "-"}), 0);
  EXPECT_THAT(Out(), StartsWith("<svg "));
  // '-' after -o means standard output, so no file of that name may appear in the host.
  EXPECT_FALSE(host_.File("-").has_value());
}

TEST_F(InspectTest, PlotRefusesToOverwriteItsTableAndGivesTheSystemsReason) {
  std::string table = *CompileInMemory("NAME = N\n474000\n").table;
  WriteFile("Tavro.dat", table);
  EXPECT_EQ(Inspect({"plot", "-o", "Tavro.dat"}), 2);
  EXPECT_EQ(Err(),
            "chantab-inspect: plot: the picture would overwrite the table Tavro.dat\n"
            "Try 'chantab-inspect plot --help'.\n");
  EXPECT_EQ(host_.File("Tavro.dat"), table);

  // `plot - -o t.dat < t.dat`: standard input is that file.
  WriteFile("t.dat", table);
  host_.input = table;
  // Tells the host which file standard input comes from. That is the only link to the output name
  // here, since the operand is '-'.
  host_.input_file = "t.dat";
  EXPECT_EQ(Inspect({"plot", "-", "-o", "t.dat"}), 2);
  EXPECT_EQ(Err(),
            "chantab-inspect: plot: the picture would overwrite the table on standard input\n"
            "Try 'chantab-inspect plot --help'.\n");
  EXPECT_EQ(host_.File("t.dat"), table);

  // `cat t.dat | plot - -o t.dat`: a pipe names no file. The picture is
  // written only once the table has been read to its end.
  host_.input_file.reset();
  // The log still holds the events of the earlier runs, whose reads would blur the order checked
  // below.
  host_.events.clear();
  EXPECT_EQ(Inspect({"plot", "-", "-o", "t.dat"}), 0);
  EXPECT_THAT(*host_.File("t.dat"), StartsWith("<svg "));
  // The picture is first created as t.dat.new. No read of standard input may follow that event,
  // and the one just before it must be such a read. Otherwise a pipe fed from t.dat could lose the
  // table while it is still being read.
  auto created = std::find(host_.events.begin(), host_.events.end(), "create t.dat.new");
  ASSERT_NE(created, host_.events.end());
  EXPECT_EQ(std::count(created, host_.events.end(), "read stdin"), 0);
  EXPECT_EQ(*std::prev(created), "read stdin");

  // A failure on the way leaves the old picture.
  WriteFile("plan.svg", "<svg>old</svg>");
  // The picture is larger than 1000 bytes, so writing it fails partway. The old picture must
  // survive unchanged and the partial plan.svg.new must be gone.
  host_.file_size_limit = 1000;
  EXPECT_EQ(Inspect({"plot", "-o", "plan.svg"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: plan.svg: cannot be written: File too large\n");
  EXPECT_EQ(host_.File("plan.svg"), "<svg>old</svg>");
  EXPECT_EQ(host_.File("plan.svg.new"), std::nullopt);
  // Lifted so that the next failure comes from the full disk and not from the size limit.
  host_.file_size_limit.reset();

  host_.unwritable["full/plan.svg"] = {28, platform::ErrorMeaning::kOther,
                                       "No space left on device"};
  EXPECT_EQ(Inspect({"plot", "-o", "full/plan.svg"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: full/plan.svg: cannot be written: No space left on device\n");

  EXPECT_EQ(Inspect({"plot", "-oplan.svg"}), 2);
  EXPECT_THAT(Err(), HasSubstr("a value joined to '-o' is not supported: write '-o plan.svg'"));
}

TEST_F(InspectTest, EveryCommandFailsWhenStandardOutputRefusesItsText) {
  WriteFile("Tavro.dat", *CompileInMemory("NAME = N\n474000\n").table);
  WriteFile("a.txt", "NAME = N\n474000\n");
  WriteFile("scan", "C 330000000 6900000 NONE QAM256\n");
  // Inspect clears only the captured text, so this failure stays in force for every run of the
  // loop.
  host_.out.fail = platform::OsError{28, platform::ErrorMeaning::kOther, "No space left on device"};
  // diff compares, and its trouble is 2 as in diff(1); the others fail with 1.
  struct Run {
    std::vector<std::string> arguments;
    int status;
  };
  // The failed write outranks the result of diff: the tables differ in the run with b.txt and are
  // equal in the run with a.txt, yet both must give 2, not 1 or 0.
  const Run runs[] = {
      {{"--help"}, 1},
      {{"--version"}, 1},
      {{"check", "--help"}, 1},
      {{"check", "a.txt"}, 1},
      {{"diff", "--help"}, 2},
      {{"diff", "Tavro.dat", "b.txt"}, 2},
      {{"diff", "--json", "Tavro.dat", "a.txt"}, 2},
      {{"dump"}, 1},
      {{"explain", "a.txt"}, 1},
      {{"export"}, 1},
      {{"import", "scan"}, 1},
      {{"plot"}, 1},
  };
  WriteFile("b.txt", "NAME = N\n482000\n");
  for (const Run& run : runs) {
    SCOPED_TRACE(run.arguments.front() + " " + run.arguments.back());
    EXPECT_EQ(Inspect(run.arguments), run.status);
    EXPECT_EQ(Err(),
              "chantab-inspect: standard output cannot be written: No space left on device\n");
  }
  // For this meaning the program gives its own reason, "the stream is closed"; the kOther error
  // above is reported with the system's message.
  host_.out.fail = platform::OsError{105, platform::ErrorMeaning::kNoStandardOutput, ""};
  EXPECT_EQ(Inspect({"--version"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: standard output cannot be written: the stream is closed\n");
}

}  // namespace
}  // namespace chantab::inspect
