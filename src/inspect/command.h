// What every command of chantab-inspect is given and how it is described.
#ifndef CHANTAB_INSPECT_COMMAND_H_
#define CHANTAB_INSPECT_COMMAND_H_

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace chantab::inspect {

inline constexpr std::string_view kProgram = "chantab-inspect";

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;  // problems found, or a file failed
inline constexpr int kExitUsage = 2;
inline constexpr int kExitTrouble = 2;  // a command that compares, as diff(1): no answer

struct OptionSpec {
  std::string_view name;  // long form, without "--"
  char letter;            // short form, or 0
  bool takes_value;
  // Named in the help's text but not in the synopsis: passed by programs
  // that start the command, not typed.
  bool help_only = false;
  // The words its value is one of, where the list is fixed: what the
  // shells' completions offer.
  std::span<const std::string_view> words = {};
};

// One run of a command: its arguments, the process's files and its two
// output streams, which write through the host's standard streams.
struct Invocation {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;  // by long name
  platform::Host& host;
  std::ostream& out;
  std::ostream& err;
  // The status of a run that fails on the way (Command::failure_status),
  // for a command whose options change what its statuses mean.
  int failure_status = kExitProblems;

  bool Has(std::string_view option) const { return options.find(option) != options.end(); }
  // The value given to `option`; empty when it was not given.
  const std::string& Value(std::string_view option) const;
};

// One command: its help is the one place its synopsis and options are
// written; the program's usage takes the synopsis from the help's first line.
struct Command {
  std::string_view name;
  std::string_view summary;  // its line in the program's usage
  std::string_view help;     // what COMMAND --help prints, from "Usage: ..." on
  std::span<const OptionSpec> options;
  int (*run)(Invocation& call);
  // The status of a run that fails on the way: its output cannot be written,
  // memory runs out.
  int failure_status = kExitProblems;
};

// The arguments of the help's "Usage: chantab-inspect NAME ..." line: what
// follows the command's name there.
std::string_view Synopsis(const Command& command);

// Says on `err` what is wrong with the command line and where to read more;
// returns kExitUsage. `command` is empty for a fault before the command.
int UsageFault(std::string_view command, std::string_view text, std::ostream& err);

// The usage fault of description FILE... operands, if any: none given, or
// standard input ("-") named twice, which would then read as an empty file.
std::optional<int> DescriptionOperandsFault(std::string_view command, const Invocation& call);

// "chantab-inspect: SUBJECT: TEXT" and a line end on `err`.
void Complain(std::ostream& err, std::string_view subject, std::string_view text);
// "chantab-inspect: SUBJECT: warning: TEXT" and a line end on `err`.
void Warn(std::ostream& err, std::string_view subject, std::string_view text);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_COMMAND_H_
