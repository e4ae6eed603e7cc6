#include "inspect/colour.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

std::string WithoutColours(const std::string& text) {
  return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
}

std::string Output(const std::vector<std::string>& arguments, const std::string& description) {
  testing::FakeHost host;
  host.files["d.txt"] = description;
  RunInspect(arguments, host);
  return host.out.text;
}

TEST(ColourTest, CheckQuotesEachProblemsLineColouredAndMarksItsText) {
  const std::string out =
      Output({"check", "--color=always", "d.txt"}, "NAME = A\n474000, 6900 6875 ; x\n");
  EXPECT_EQ(out,
            "\x1b[1md.txt:2:9:\x1b[0m \x1b[1;31merror:\x1b[0m \"6900 6875\" is not an integer "
            "(conversion error)\n"
            "    2 | \x1b[2;36m474000\x1b[0m, \x1b[1;4;31m6900 6875\x1b[0m \x1b[90m; x\x1b[0m\n"
            "      |         \x1b[1;31m^~~~~~~~~\x1b[0m\n"
            "d.txt: table \"A\", 0 records, 1 error, 0 warnings\n");
}

// Colour adds escapes and nothing else: without them explain prints what it
// prints into a pipe, and check the same with the quoted lines between.
TEST(ColourTest, TakenOutTheEscapesLeaveThePlainText) {
  const std::string descriptions[] = {
      "NAME = Riverside\n113000, 6900, 64 ; news\n$4F1A0\n65\n",
      "; \xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xBA\nNAME = Caf\xC3\xA9\n474000, 12a\n1,2,3,4,5\n",
      "474000\r\n\x01\x02 482000 ; " + std::string(80, 'c') + "\nNAME = " + std::string(70, 'n') +
          "\n",
      "NAME = A\n1\x1a"
      "2\n3\n",
  };
  for (const std::string& description : descriptions) {
    SCOPED_TRACE(::testing::PrintToString(description));
    EXPECT_EQ(WithoutColours(Output({"explain", "--color=always", "d.txt"}, description)),
              Output({"explain", "d.txt"}, description));
    std::string plain;
    std::string quoted = WithoutColours(Output({"check", "--color=always", "d.txt"}, description));
    std::size_t start = 0;
    while (start < quoted.size()) {
      std::size_t end = quoted.find('\n', start) + 1;
      std::string line = quoted.substr(start, end - start);
      if (line.find(" | ") == std::string::npos || line.starts_with("d.txt")) {
        plain += line;
      }
      start = end;
    }
    EXPECT_EQ(plain, Output({"check", "d.txt"}, description));
  }
}

}  // namespace
}  // namespace chantab::inspect
