// The manual page and each command's help against the tables they describe:
// check's rules and the program's commands with their options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cable.h"
#include "analysis/rules.h"
#include "inspect/check.h"
#include "programs/inspect_program.h"
#include "testing/fake_host.h"

namespace chantab::programs {
namespace {

using analysis::Severity;
using inspect::Command;
using inspect::OptionSpec;

std::vector<std::string> ManualLines() {
  std::ifstream in(CHANTAB_SOURCE_DIR "/man/chantab-inspect.1", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The lines under `heading` (".SH SYNOPSIS", ".SS \"Check codes\"") up to
// the next heading.
std::vector<std::string> Section(const std::vector<std::string>& lines, std::string_view heading) {
  auto start = std::find(lines.begin(), lines.end(), heading);
  if (start == lines.end()) {
    ADD_FAILURE() << "the manual has no " << heading;
    return {};
  }
  auto end = std::find_if(start + 1, lines.end(), [](const std::string& line) {
    return line.starts_with(".SH") || line.starts_with(".SS");
  });
  return {start + 1, end};
}

// A line as the reader sees it: a macro's name, quotes, font changes and
// the marks that keep a word whole dropped, "\-" as "-".
std::string Plain(std::string_view roff) {
  if (roff.starts_with(".")) {
    std::size_t space = roff.find(' ');
    roff = space == std::string_view::npos ? "" : roff.substr(space + 1);
  }
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '"') {
      continue;
    }
    if (roff[i] == '\\' && i + 1 < roff.size()) {
      char escape = roff[++i];
      if (escape == 'f') {
        ++i;  // the font's letter
      } else if (escape != '%') {
        text += escape;
      }
      continue;
    }
    text += roff[i];
  }
  return text;
}

// The options that `text` names: "--plan", "--color" of "--color=WHEN", "-o".
std::vector<std::string> OptionsIn(const std::string& text) {
  static const std::regex kOption("(?:^|[^\\w-])(--?[A-Za-z][\\w-]*)");
  std::vector<std::string> options;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), kOption);
       match != std::sregex_iterator(); ++match) {
    options.push_back((*match)[1]);
  }
  return options;
}

// "--name" and, where it has one, "-x" of `option`.
std::vector<std::string> Forms(const OptionSpec& option) {
  std::vector<std::string> forms{"--" + std::string(option.name)};
  if (option.letter != 0) {
    forms.push_back(std::string("-") + option.letter);
  }
  return forms;
}

// The long names of the options of `command` that `named` gives in either
// form; a name that is none of its options is kept as written, to show.
std::set<std::string> Resolved(const Command& command, const std::vector<std::string>& named) {
  std::set<std::string> names;
  for (const std::string& option : named) {
    auto known =
        std::find_if(command.options.begin(), command.options.end(), [&](const OptionSpec& o) {
          std::vector<std::string> forms = Forms(o);
          return std::find(forms.begin(), forms.end(), option) != forms.end();
        });
    names.insert(known == command.options.end() ? option : std::string(known->name));
  }
  return names;
}

// Fails for each of `named` that is not an option of `command`.
void ExpectOptionsOf(const Command& command, const std::vector<std::string>& named,
                     std::string_view where) {
  for (const std::string& option : Resolved(command, named)) {
    EXPECT_TRUE(std::any_of(command.options.begin(), command.options.end(),
                            [&](const OptionSpec& o) { return o.name == option; }))
        << where << " names " << option << ", which the command does not take";
  }
}

TEST(ManualTest, ListsEveryCheckCodeWithItsSeverity) {
  // .TP, then ".B code", then "Error: ..." or "Warning: ...".
  const std::vector<std::string> section = Section(ManualLines(), ".SS \"Check codes\"");
  std::map<std::string, std::string, std::less<>> listed;  // by code: "Error" or "Warning"
  for (std::size_t i = 0; i < section.size(); ++i) {
    if (section[i] != ".TP") {
      continue;
    }
    if (i + 2 >= section.size() || !section[i + 1].starts_with(".B ")) {
      ADD_FAILURE() << "an entry without \".B code\" after line " << i + 1 << " of the section";
      continue;
    }
    const std::string code = Plain(section[i + 1]);
    const std::string& what = section[i + 2];
    if (!what.starts_with("Error:") && !what.starts_with("Warning:")) {
      ADD_FAILURE() << code << ": no \"Error:\" or \"Warning:\" but " << what;
      continue;
    }
    EXPECT_TRUE(listed.emplace(code, what.substr(0, what.find(':'))).second)
        << code << " is listed twice";
  }
  for (const analysis::Rule& rule : analysis::Rules()) {
    auto entry = listed.find(rule.code);
    if (entry == listed.end()) {
      ADD_FAILURE() << rule.code << " is missing from the manual's Check codes";
      continue;
    }
    EXPECT_EQ(entry->second, rule.severity == Severity::kError ? "Error" : "Warning")
        << rule.code << ": the manual gives another severity";
    listed.erase(entry);
  }
  for (const auto& [code, severity] : listed) {
    ADD_FAILURE() << "the manual lists " << code << ", which check's rules lack";
  }
}

// Each command's options, as its table has them, against its help, its
// synopsis, the manual's synopsis and the manual's entry for it.
TEST(ManualTest, GivesEachCommandTheOptionsOfItsTable) {
  const std::vector<std::string> lines = ManualLines();
  // SYNOPSIS: a block per ".br"; a command's starts "chantab-inspect NAME",
  // the program's own (--help, --version) do not.
  std::map<std::string, std::string, std::less<>> synopses;
  std::string block;
  auto take_block = [&] {
    std::istringstream words(block);
    std::string program, name;
    words >> program >> name;
    if (program == "chantab-inspect" && !name.empty() &&
        std::isalpha(static_cast<unsigned char>(name[0]))) {
      EXPECT_TRUE(synopses.emplace(name, block).second) << name << " has two synopses";
    }
    block.clear();
  };
  for (const std::string& line : Section(lines, ".SH SYNOPSIS")) {
    if (line == ".br") {
      take_block();
    } else {
      block += Plain(line) + " ";
    }
  }
  take_block();
  // COMMANDS: an entry is a .TP whose tag starts with the command's name,
  // its options a list between .RS and .RE, each option a .TP of its own.
  struct Entry {
    std::vector<std::string> tags;  // the options the list's tags name
    std::vector<std::string> text;  // the options the list names anywhere
  };
  std::map<std::string, Entry, std::less<>> entries;
  const std::vector<std::string> commands = Section(lines, ".SH COMMANDS");
  Entry* entry = nullptr;
  bool in_list = false;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string& line = commands[i];
    if (line == ".RS" || line == ".RE") {
      in_list = line == ".RS";
      continue;
    }
    if (line == ".TP" && !in_list && i + 1 < commands.size()) {
      const std::string tag = Plain(commands[i + 1]);
      auto [added, is_new] = entries.try_emplace(tag.substr(0, tag.find(' ')));
      EXPECT_TRUE(is_new) << added->first << " has two entries";
      entry = &added->second;
    } else if (in_list && entry != nullptr) {
      std::vector<std::string> named = OptionsIn(Plain(line));
      entry->text.insert(entry->text.end(), named.begin(), named.end());
      if (commands[i - 1] == ".TP") {
        entry->tags.insert(entry->tags.end(), named.begin(), named.end());
      }
    }
  }

  std::set<std::string> names, in_synopsis, with_entry;
  for (const auto& [name, text] : synopses) {
    in_synopsis.insert(name);
  }
  for (const auto& [name, options] : entries) {
    with_entry.insert(name);
  }
  for (const Command& command : InspectCommands()) {
    SCOPED_TRACE(command.name);
    names.emplace(command.name);
    const std::vector<std::string> in_help = OptionsIn(std::string(command.help));
    const Entry& in_manual = entries[std::string(command.name)];  // empty without one
    // The options a synopsis gives: all but those for programs.
    std::set<std::string> typed;
    for (const OptionSpec& option : command.options) {
      for (const std::string& form : Forms(option)) {
        EXPECT_THAT(in_help, ::testing::Contains(form)) << "the help lacks " << form;
        EXPECT_THAT(in_manual.text, ::testing::Contains(form))
            << "the manual's entry lacks " << form;
      }
      if (!option.help_only) {
        typed.emplace(option.name);
      }
    }
    // The help's option lines ("  -i, --in-place  write ..."), as the
    // completions read them, and the manual's option tags.
    std::istringstream help(std::string{command.help});
    for (std::string line; std::getline(help, line);) {
      const std::size_t start = line.find_first_not_of(' ');
      if (start >= 2 && start != std::string::npos && line[start] == '-') {
        ExpectOptionsOf(command, OptionsIn(line.substr(0, line.find("  ", start))), "the help");
      }
    }
    ExpectOptionsOf(command, in_manual.tags, "the manual's entry");

    const std::string synopsis(inspect::Synopsis(command));
    EXPECT_EQ(Resolved(command, OptionsIn(synopsis)), typed) << "the synopsis: " << synopsis;
    if (auto manual_synopsis = synopses.find(command.name); manual_synopsis != synopses.end()) {
      EXPECT_EQ(Resolved(command, OptionsIn(manual_synopsis->second)), typed)
          << "the manual's synopsis: " << manual_synopsis->second;
    }
  }
  EXPECT_EQ(in_synopsis, names) << "the commands of the manual's synopsis";
  EXPECT_EQ(with_entry, names) << "the commands of the manual's COMMANDS";
}

// The guide's synopses, in the first code block of docs/chantab-inspect.md,
// are the help's Usage lines, word for word.
TEST(ManualTest, GuideGivesEachCommandItsHelpsSynopsis) {
  std::ifstream in(CHANTAB_SOURCE_DIR "/docs/chantab-inspect.md", std::ios::binary);
  std::map<std::string, std::string, std::less<>> synopses;
  int fences = 0;
  for (std::string line; fences < 2 && std::getline(in, line);) {
    if (line.starts_with("```")) {
      ++fences;
    } else if (fences == 1 && line.starts_with("chantab-inspect ")) {
      std::string rest = line.substr(line.find(' ') + 1);
      const std::size_t space = rest.find(' ');
      EXPECT_TRUE(synopses
                      .emplace(rest.substr(0, space),
                               space == std::string::npos ? "" : rest.substr(space + 1))
                      .second)
          << line;
    }
  }
  for (const Command& command : InspectCommands()) {
    auto synopsis = synopses.find(command.name);
    if (synopsis == synopses.end()) {
      ADD_FAILURE() << "the guide's synopses lack " << command.name;
      continue;
    }
    EXPECT_EQ(synopsis->second, inspect::Synopsis(command)) << command.name;
    synopses.erase(synopsis);
  }
  for (const auto& [name, synopsis] : synopses) {
    ADD_FAILURE() << "the guide gives a synopsis of " << name << ", which is no command";
  }
}

// The words the table gives an option, which the completions offer, are
// the ones its command takes, and a word outside them is a usage fault.
TEST(ManualTest, GivesTheWordsEachCommandTakes) {
  std::vector<std::string> plans;
  for (const analysis::ChannelPlan& plan : analysis::ChannelPlans()) {
    plans.emplace_back(plan.name);
  }
  EXPECT_THAT(plans, ::testing::ElementsAreArray(inspect::kPlanWords));
  int with_words = 0;
  for (const Command& command : InspectCommands()) {
    for (const OptionSpec& option : command.options) {
      if (option.words.empty()) {
        continue;
      }
      ++with_words;
      EXPECT_TRUE(option.takes_value) << command.name << " --" << option.name;
      std::vector<std::string> words(option.words.begin(), option.words.end());
      words.emplace_back("bogus");
      for (const std::string& word : words) {
        SCOPED_TRACE(std::string(command.name) + " --" + std::string(option.name) + "=" + word);
        testing::FakeHost host;
        host.files["lineup.txt"] = "NAME = Net\n474000, 6900, 256\n";
        const int status = RunInspectProgram(
            {std::string(command.name), "--" + std::string(option.name) + "=" + word, "lineup.txt"},
            host);
        EXPECT_EQ(status == inspect::kExitUsage, word == "bogus") << host.err.text;
      }
    }
  }
  EXPECT_GE(with_words, 3) << "check --plan, --color and export --format have words";
}

}  // namespace
}  // namespace chantab::programs
