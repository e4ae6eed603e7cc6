#include "inspect/format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "analysis/format.h"
#include "analysis/text.h"
#include "description/line_rules.h"
#include "driver/compile_in_memory.h"
#include "inspect/inspect.h"
#include "testing/description_generator.h"
#include "testing/fake_host.h"

namespace chantab::inspect {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string DropLastLine(std::string_view bytes) {
  std::string text(bytes);
  std::size_t end = text.find_last_of('\n', text.size() - 2);
  return text.substr(0, end == std::string::npos ? 0 : end + 1);
}

// The command, run in memory.
class FormatCommandTest : public ::testing::Test {
 protected:
  int Format(const std::vector<std::string>& arguments) {
    host_.out.text.clear();
    host_.err.text.clear();
    host_.events.clear();
    std::vector<std::string> all{"format"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunInspect(all, host_);
  }
  std::string Out() const { return host_.out.text; }
  std::string Err() const { return host_.err.text; }

  testing::FakeHost host_;
  const std::string messy_ = "NAME=Net\n474000,6900\n482000 ; x\n";
  const std::string tidy_ = "NAME = Net\n474000, 6900\n482000        ; x\n";
};

TEST_F(FormatCommandTest, PrintsEachFileInItsLayout) {
  host_.files["messy.txt"] = messy_;
  host_.files["tidy.txt"] = tidy_;
  EXPECT_EQ(Format({"messy.txt", "tidy.txt"}), 0);
  EXPECT_EQ(Out(), tidy_ + tidy_);
  EXPECT_THAT(Err(), IsEmpty());
  host_.input = messy_;
  EXPECT_EQ(Format({"-"}), 0);
  EXPECT_EQ(Out(), tidy_);
  EXPECT_EQ(host_.files["messy.txt"], messy_);
}

TEST_F(FormatCommandTest, CheckNamesTheFilesThatWouldChange) {
  host_.files["messy.txt"] = messy_;
  host_.files["tidy.txt"] = tidy_;
  EXPECT_EQ(Format({"--check", "tidy.txt", "messy.txt"}), 1);
  EXPECT_EQ(Out(), "messy.txt\n");
  EXPECT_EQ(Format({"--check", "tidy.txt"}), 0);
  EXPECT_THAT(Out(), IsEmpty());
  host_.input = messy_;
  EXPECT_EQ(Format({"--check", "-"}), 1);
  EXPECT_EQ(Out(), "-\n");
  EXPECT_THAT(Err(), IsEmpty());
  EXPECT_EQ(host_.files["messy.txt"], messy_);
}

TEST_F(FormatCommandTest, InPlaceRewritesOnlyTheFilesThatChange) {
  host_.files["messy.txt"] = messy_;
  host_.files["tidy.txt"] = tidy_;
  EXPECT_EQ(Format({"--in-place", "messy.txt", "tidy.txt"}), 0);
  EXPECT_THAT(Out(), IsEmpty());
  EXPECT_THAT(Err(), IsEmpty());
  EXPECT_EQ(host_.files["messy.txt"], tidy_);
  EXPECT_EQ(host_.files["tidy.txt"], tidy_);
  EXPECT_THAT(host_.events, ::testing::Contains("rename messy.txt.new messy.txt"));
  EXPECT_THAT(host_.events, ::testing::Not(::testing::Contains(HasSubstr("create tidy.txt"))));
  host_.files["messy.txt"] = messy_;
  host_.unwritable["messy.txt"] =
      platform::OsError{13, platform::ErrorMeaning::kOther, "Permission denied"};
  EXPECT_EQ(Format({"-i", "messy.txt"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: messy.txt: cannot be written: Permission denied\n");
  EXPECT_EQ(host_.files["messy.txt"], messy_);
  // The new file is made beside the old one: a folder where none can be
  // made is what fails, not the file.
  host_.unwritable["messy.txt"] =
      platform::OsError{13, platform::ErrorMeaning::kOther, "Permission denied", "lineups"};
  EXPECT_EQ(Format({"-i", "messy.txt"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: messy.txt: cannot write in lineups: Permission denied\n");
  EXPECT_EQ(host_.files["messy.txt"], messy_);
}

// Another program's change between the reading and the replacement stays,
// and only that file is left; with no change the file is replaced.
TEST_F(FormatCommandTest, InPlaceLeavesAFileChangedWhileBeingFormatted) {
  host_.files["messy.txt"] = messy_;
  host_.files["other.txt"] = messy_;
  host_.before_replace = [this](const std::string& path) {
    if (path == "messy.txt") {
      host_.files[path] += "490000\n";
    }
  };
  EXPECT_EQ(Format({"-i", "messy.txt", "other.txt"}), 1);
  EXPECT_EQ(Err(), "chantab-inspect: messy.txt: changed while being formatted: left as it is\n");
  EXPECT_EQ(host_.files["messy.txt"], messy_ + "490000\n");
  EXPECT_FALSE(host_.files.contains("messy.txt.new"));
  EXPECT_EQ(host_.files["other.txt"], tidy_);
}

TEST_F(FormatCommandTest, UsageFaultsAndUnreadableFiles) {
  host_.files["a.txt"] = messy_;
  struct Case {
    std::vector<std::string> arguments;
    std::string first_line;
  };
  const Case cases[] = {
      {{}, "chantab-inspect: format: no description file given"},
      {{"-", "a.txt", "-"},
       "chantab-inspect: format: standard input (\"-\") can be given only once"},
      {{"--check", "--in-place", "a.txt"},
       "chantab-inspect: format: --check and --in-place exclude each other"},
      {{"--in-place", "-"},
       "chantab-inspect: format: --in-place cannot write standard input (\"-\")"},
      {{"--check=yes", "a.txt"}, "chantab-inspect: format: option '--check' takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    EXPECT_EQ(Format(c.arguments), 2);
    EXPECT_EQ(Err().substr(0, Err().find('\n')), c.first_line);
    EXPECT_THAT(Out(), IsEmpty());
  }
  EXPECT_EQ(Format({"missing.txt", "a.txt"}), 1);
  EXPECT_THAT(Err(), HasSubstr("chantab-inspect: missing.txt: "));
  EXPECT_EQ(Out(), tidy_);
  // --check answers "would change" with 1: a file it cannot read is trouble.
  EXPECT_EQ(Format({"--check", "missing.txt", "a.txt"}), 2);
  EXPECT_THAT(Err(), HasSubstr("chantab-inspect: missing.txt: "));
  EXPECT_EQ(Out(), "a.txt\n");
}

TEST_F(FormatCommandTest, AFileTheGuardRefusesIsLeftAsItIsAndSaysSo) {
  host_.files["a.txt"] = messy_;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"check"}, {"in-place"}}) {
    std::ostringstream out;
    std::ostringstream err;
    Invocation call{{"a.txt"}, {}, host_, out, err};
    for (const std::string& option : options) {
      call.options[option] = "";
    }
    EXPECT_EQ(RunFormatWith(call, DropLastLine),
              options == std::vector<std::string>{"check"} ? 2 : 1);
    EXPECT_EQ(err.str(),
              "chantab-inspect: a.txt: left as it is: chantab would compile the new layout "
              "differently (a fault of format: please report it)\n");
    EXPECT_EQ(out.str(), options.empty() ? messy_ : "");
    EXPECT_EQ(host_.files["a.txt"], messy_);
  }
}

TEST_F(FormatCommandTest, HelpAndTheProgramsCommandList) {
  EXPECT_EQ(Format({"--help"}), 0);
  EXPECT_EQ(Out(), kFormatHelp);
  EXPECT_EQ(RunInspect({"--help"}, host_), 0);
  EXPECT_THAT(
      host_.out.text,
      HasSubstr(
          "  format [--check | --in-place] FILE...\n      give description files one layout\n"));
}

}  // namespace
}  // namespace chantab::inspect
