#include "inspect/explain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/explain.h"
#include "driver/compile_in_memory.h"
#include "inspect/inspect.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

TEST(ExplainCommandTest, ColoursOnATerminalUnlessNoColourAndExitsOneWhereChantabStops) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool terminal;
    std::optional<std::string> no_colour;
    bool coloured;
  };
  const Case cases[] = {
      {"pipe", {}, false, std::nullopt, false},
      {"terminal", {}, true, std::nullopt, true},
      {"terminal_no_color", {}, true, "1", false},
      {"terminal_empty_no_color", {}, true, "", true},
      {"auto_on_a_terminal", {"--color=auto"}, true, std::nullopt, true},
      {"always_into_a_pipe", {"--color=always"}, false, std::nullopt, true},
      {"always_wins_over_no_color", {"--color", "always"}, true, "1", true},
      {"never_on_a_terminal", {"--color=never"}, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    host.files["d.txt"] = "NAME = A\nx\n";
    host.out.terminal = c.terminal;
    if (c.no_colour) {
      host.environment["NO_COLOR"] = *c.no_colour;
    }
    std::vector<std::string> arguments = {"explain"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("d.txt");
    EXPECT_EQ(RunInspect(arguments, host), 1);
    EXPECT_EQ(host.out.text.find('\x1b') != std::string::npos, c.coloured) << host.out.text;
    EXPECT_EQ(host.err.text, "");
  }
  for (const char* command : {"explain", "check"}) {
    testing::FakeHost host;
    host.files["d.txt"] = "NAME = A\n";
    EXPECT_EQ(RunInspect({command, "--color=sometimes", "d.txt"}, host), 2);
    EXPECT_EQ(host.out.text, "");
    EXPECT_EQ(host.err.text, "chantab-inspect: " + std::string(command) +
                                 ": --color takes auto, always or never, not 'sometimes'\n"
                                 "Try 'chantab-inspect " +
                                 command + " --help'.\n");
  }

  testing::FakeHost host;
  host.input = "NAME = A\n474000\n";
  EXPECT_EQ(RunInspect({"explain", "-"}, host), 0);
  EXPECT_EQ(host.out.text,
            "   1  NAME = A                              name \"A\"\n"
            "   2  474000                                Record: 0000, 474000*, 06875, 64\n");
  host.input = "x\n";  // chantab stops in the name pass, whatever stands at 1:1
  EXPECT_EQ(RunInspect({"explain", "-"}, host), 1);
  EXPECT_EQ(RunInspect({"explain", "missing.txt"}, host), 1);
  EXPECT_EQ(host.err.text, "chantab-inspect: missing.txt: No such file or directory\n");
}

}  // namespace
}  // namespace chantab::inspect
