// The place in a failure report is an offset into the program that addr2line
// resolves to the code that raised the failure: the function, and a source
// line that raises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"

namespace chantab::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOfArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Makes the program fail in a known way, takes the hexadecimal place out of its report and has
// addr2line turn it into a function, file and line. The test then checks that the function is one
// the row allows and that the source line there contains "Raise(". Addr2line returns its answer as
// a Resolved, and SourceLine fetches the text of that line. This needs addr2line on the path,
// debug information in the program and the sources where that information says they are.
struct Resolved {
  std::string function;
  std::string file;
  int line = 0;
};

// What `addr2line -f -C -e PROGRAM 0xPLACE` prints: the function, then FILE:LINE.
Resolved Addr2line(const std::string& program, const std::string& place) {
  // The place comes without a prefix, so 0x is added. -C demangles the names, which the comparison
  // with "chantab::" relies on.
  std::string command = "addr2line -f -C -e '" + program + "' 0x" + place;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    // ADD_FAILURE and a plain return, because the ASSERT macros work only in functions that return
    // void.
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string text;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, count);
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  std::smatch match;
  // A dot does not match a line end, so the first group is the function's line. Text after the
  // number is ignored: "a.cc:42 (discriminator 3)" gives "a.cc" and 42.
  if (!std::regex_search(text, match, std::regex("^(.*)\n(.*):([0-9]+)"))) {
    ADD_FAILURE() << command << " printed " << text;
    return {};
  }
  return {match[1], match[2], std::stoi(match[3])};
}

std::string SourceLine(const std::string& file, int number) {
  std::ifstream in(file);
  std::string line;
  // Lines count from 1. A number of 0 reads nothing and gives an empty string, which fails the
  // check for "Raise(".
  for (int i = 0; i < number && std::getline(in, line); ++i) {
  }
  return line;
}

struct PlaceCase {
  const char* name;
  std::function<void(const TempDir&, ChildOptions&)> arrange;
  std::string failure;  // the report's first line up to " at "
  // What addr2line may name: the member that raised, or the run it was inlined into.
  std::vector<std::string> functions;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ReportPlaceTest, ResolvesToTheRaisingCode) {
  const PlaceCase& c = GetParam();
  TempDir dir;
  dir.Write("d.txt", "NAME = T\n474000\n482000\n490000\n");
  ChildOptions options{.arguments = {"d.txt"}, .directory = dir.path()};
  // Called without a check for null, so each row must supply a function.
  c.arrange(dir, options);
  ChildResult result = RunChild(options);
  ASSERT_EQ(result.status, 1);

  std::smatch match;
  // The matches point into result.err, which must stay unchanged while they are used.
  ASSERT_TRUE(std::regex_search(
      result.err, match, std::regex("^Exception (.*) in module chantab at ([0-9A-F]{8})\\.\r\n")))
      << result.err;
  EXPECT_EQ(match[1], c.failure);
  // The offset is valid for the binary that ran; no row changes `program`, so that is
  // CHANTAB_BINARY.
  Resolved place = Addr2line(CHANTAB_BINARY, match[2]);

  std::vector<::testing::Matcher<std::string>> functions;
  for (const std::string& function : c.functions) {
    // The opening parenthesis ends the name, so "Open" cannot match a longer name that merely
    // starts with it.
    functions.push_back(StartsWith("chantab::" + function + "("));
  }
  EXPECT_THAT(place.function, AnyOfArray(functions)) << "at " << match[2];
  ASSERT_TRUE(fs::exists(place.file)) << place.file;
  EXPECT_THAT(SourceLine(place.file, place.line), HasSubstr("Raise("))
      << place.file << ":" << place.line;
}

// The rows with several functions allow for inlining, where the raising code is attributed to a
// caller.
INSTANTIATE_TEST_SUITE_P(
    Places, ReportPlaceTest,
    ::testing::Values(PlaceCase{"description_missing",
                                [](const TempDir&, ChildOptions& options) {
                                  options.arguments = {"missing.txt"};
                                },
                                "EInOutError",
                                {"(anonymous namespace)::DescriptionFile::Open"}},
                      PlaceCase{"table_is_a_directory",
                                [](const TempDir& dir, ChildOptions&) {
                                  fs::create_directory(dir.path() / "Tavro.dat");
                                },
                                "EFCreateError",
                                {"(anonymous namespace)::TableFile::Create",
                                 "(anonymous namespace)::Compile", "RunChantab"}},
                      PlaceCase{"table_beyond_file_size_limit",
                                [](const TempDir&, ChildOptions& options) {
                                  // Room for the header and one record, so the second record's
                                  // write fails.
                                  options.file_size_limit = 252 + 36;
                                },
                                "EWriteError",
                                {"(anonymous namespace)::TableFile::Write", "RunChantab"}},
                      PlaceCase{"standard_output_closed",
                                [](const TempDir&, ChildOptions& options) {
                                  // Without a listing the run would have nothing to write to the
                                  // closed output.
                                  options.arguments.push_back("list");
                                  options.output = Output::kClosed;
                                },
                                "EInOutError",
                                {"StandardOutput::WriteLine"}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
}  // namespace chantab::cli
