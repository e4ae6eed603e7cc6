#include "inspect/inspect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/common.h"
#include "inspect/compile_for_test.h"

namespace chantab::inspect {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Each test works in a directory of its own, which holds Tavro.dat.
class InspectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    directory_ = std::filesystem::temp_directory_path() /
                 ("chantab_inspect_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  int Inspect(const std::vector<std::string>& arguments) {
    out_.str("");
    err_.str("");
    return RunInspect(arguments, out_, err_);
  }

  std::ostringstream out_;
  std::ostringstream err_;

 private:
  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

TEST_F(InspectTest, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(Inspect({"--help"}), 0);
  EXPECT_THAT(out_.str(), StartsWith("Usage: chantab-inspect COMMAND"));
  for (std::string command : {"check", "dump", "import", "plot"}) {
    EXPECT_EQ(Inspect({command, "--help"}), 0);
    EXPECT_THAT(out_.str(), StartsWith("Usage: chantab-inspect " + command));
  }
  EXPECT_EQ(Inspect({"--version"}), 0);
  // std::regex: GoogleTest's own regular expressions are simpler on Windows.
  EXPECT_TRUE(
      std::regex_match(out_.str(), std::regex("chantab-inspect [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << out_.str();
  EXPECT_THAT(err_.str(), IsEmpty());
}

TEST_F(InspectTest, UsageFaultsExitWithTwoAndSayWhyOnStandardError) {
  const std::vector<std::vector<std::string>> faults = {
      {},
      {"compile"},
      {"check"},
      {"check", "--strict", "a.txt"},
      {"dump", "a", "b"},
      {"dump", "--listing", "--json"},
      {"dump", "--json=yes"},
      {"import", "--name", "a;b", "x"},
      {"import", "x", "--name"},
      {"plot", "-o"},
  };
  for (const std::vector<std::string>& arguments : faults) {
    SCOPED_TRACE(arguments.empty() ? "" : arguments.front());
    EXPECT_EQ(Inspect(arguments), 2);
    EXPECT_THAT(out_.str(), IsEmpty());
    EXPECT_THAT(err_.str(), HasSubstr("chantab-inspect"));
  }
}

TEST_F(InspectTest, CheckExitsWithOneOnErrorsOrWithWerrorOnWarnings) {
  WriteFile("clean.txt", "NAME = N\n474000\n");
  WriteFile("warned.txt", "NAME = N\n474000, 65\n");
  WriteFile("broken.txt", "NAME = N\n474000, 12a\n");
  EXPECT_EQ(Inspect({"check", "clean.txt", "warned.txt"}), 0);
  EXPECT_EQ(out_.str(),
            "clean.txt: table \"N\", 1 record, 0 errors, 0 warnings\n"
            "warned.txt:2:9: warning: 65 sets the record index, not a constellation size (64?)\n"
            "warned.txt: table \"N\", 1 record, 0 errors, 1 warning\n");
  EXPECT_EQ(Inspect({"check", "--werror", "warned.txt"}), 1);
  EXPECT_EQ(Inspect({"check", "broken.txt"}), 1);
  EXPECT_EQ(Inspect({"check", "clean.txt", "missing.txt"}), 1);
  EXPECT_EQ(err_.str(), "chantab-inspect: missing.txt: no such file\n");
}

TEST_F(InspectTest, DumpReadsTavroDatByDefaultAndRefusesWhatItCannotDescribe) {
  Compiled compiled = CompileDescription("NAME = N\n474000\n482000, 5\n");
  WriteFile("Tavro.dat", *compiled.table);
  EXPECT_EQ(Inspect({"dump"}), 0);
  EXPECT_THAT(out_.str(), HasSubstr("NAME = N\n474000\n482000, 5\n"));
  EXPECT_EQ(Inspect({"dump", "--listing"}), 0);
  EXPECT_EQ(out_.str(), "Record: 0000, 474000, 06875, 64\r\nRecord: 0005, 482000, 06875, 64\r\n");

  std::string odd = *compiled.table + "xy";
  odd[252 + 29] = 7;
  WriteFile("odd.dat", odd);
  EXPECT_EQ(Inspect({"dump", "odd.dat"}), 1);
  EXPECT_THAT(out_.str(), IsEmpty());
  EXPECT_EQ(err_.str(),
            "chantab-inspect: odd.dat: the file is 326 bytes, not 252 plus a multiple of 36: 2 "
            "bytes after the last whole record, from file offset 324\n"
            "chantab-inspect: odd.dat: record 0, file offset 281: 0x07 where chantab writes "
            "0x01\n");
  EXPECT_EQ(Inspect({"dump", "--json", "odd.dat"}), 0);
  EXPECT_THAT(out_.str(), HasSubstr("\"index\": 5"));
  EXPECT_THAT(err_.str(), HasSubstr("warning: the file is 326 bytes"));
  EXPECT_EQ(Inspect({"dump", "missing.dat"}), 1);
  EXPECT_EQ(err_.str(), "chantab-inspect: missing.dat: no such file\n");
}

TEST_F(InspectTest, ImportWarnsOnStandardErrorAndPlotWritesItsFile) {
  WriteFile("scan", "# Net\nC 330000000 6900000 NONE QAM256\nT 474000000 8MHz\n");
  EXPECT_EQ(Inspect({"import", "--name=Own", "scan"}), 0);
  EXPECT_THAT(out_.str(), HasSubstr("NAME = Own\n"));
  EXPECT_THAT(out_.str(), HasSubstr("330000, 6900, 256\n"));
  EXPECT_EQ(err_.str(), "scan:3: warning: entry skipped: \"T\" entries are not DVB-C\n");

  WriteFile("Tavro.dat", *CompileDescription("NAME = N\n474000\n").table);
  EXPECT_EQ(Inspect({"plot", "-o", "plan.svg"}), 0);
  EXPECT_THAT(out_.str(), IsEmpty());
  std::string why;
  EXPECT_THAT(ReadWholeFile("plan.svg", &why).value_or(""), StartsWith("<svg "));
  EXPECT_EQ(Inspect({"plot", "Tavro.dat"}), 0);
  EXPECT_THAT(out_.str(), StartsWith("<svg "));
  WriteFile("short.dat", "abc");
  EXPECT_EQ(Inspect({"plot", "short.dat"}), 1);
  EXPECT_EQ(err_.str(),
            "chantab-inspect: short.dat: the file is 3 bytes, shorter than the 252-byte header\n");
}

}  // namespace
}  // namespace chantab::inspect
