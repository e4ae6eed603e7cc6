// `explain`: a description file line by line, beside what chantab makes of
// each line.
#ifndef CHANTAB_INSPECT_EXPLAIN_H_
#define CHANTAB_INSPECT_EXPLAIN_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/check.h"
#include "inspect/command.h"
#include "table/record.h"

namespace chantab::inspect {

struct ExplainedLine {
  enum class Kind {
    kName,        // the line the table name comes from
    kIgnored,     // blank, comment, another key, a second NAME, NAME without a value
    kRecord,      // writes `record`
    kStop,        // chantab stops here; `what` is check's error
    kNotReached,  // a number line chantab never gets to
    kOutside,     // text after a Ctrl-Z that ends the file; `text` starts at the Ctrl-Z
  };
  // Which fields of `record` this line set; the others carried over, the
  // record index counted on by one.
  struct SetFields {
    bool index = false;
    bool frequency = false;
    bool symbol_rate = false;
    bool constellation = false;
  };

  std::uint64_t number;  // counted from 1
  std::string text;      // the line as read, without its line end
  Kind kind;
  std::string what;  // for every kind but kRecord: the name, or why
  table::ChannelRecord record;
  SetFields set;
};

// Every line of the description `bytes`, read by chantab's line reader and
// line rules, with what the name pass and the record pass make of it.
std::vector<ExplainedLine> ExplainDescription(std::string_view bytes);
// The same where check's stop of `bytes` (CheckDescription(bytes).stop) is
// known already: explain quotes it.
std::vector<ExplainedLine> ExplainDescription(std::string_view bytes,
                                              const std::optional<Diagnostic>& stop);

// "NUMBER  ECHO  FACTS" without a line end: the echo is the line shortened to
// a fixed width; for a record the facts are chantab's listing line with a "*"
// after each field the line set. With `colour`, ANSI colours mark the kinds.
std::string FormatExplained(const ExplainedLine& line, bool colour);

// What FormatExplained prints after the echo, without colours.
std::string FormatFacts(const ExplainedLine& line);

// The `explain` command.
inline constexpr std::string_view kExplainHelp =
    "Usage: chantab-inspect explain [--color=WHEN] FILE\n"
    "Prints the description file FILE (\"-\" for standard input) line by line as\n"
    "chantab reads it: the line's number, the line (shortened to 36 columns),\n"
    "then what chantab makes of it:\n"
    "\n"
    "  name \"...\"             the line the table name comes from\n"
    "  ignored: ...           a blank line, a comment, another key, a second\n"
    "                         NAME, a NAME without a value\n"
    "  Record: I, F, S, C     the record the line writes, as chantab lists it:\n"
    "                         record index, frequency (kHz), symbol rate\n"
    "                         (kS/s), constellation size. A * follows each\n"
    "                         field this line set; the others carry over from\n"
    "                         the record before, the index counting on by one\n"
    "  stop: ...              chantab stops here (check's message)\n"
    "  not compiled: ...      a number line chantab never reaches\n"
    "  outside the file: ...  text after a Ctrl-Z, which ends the file for\n"
    "                         chantab: it is never read\n"
    "\n"
    "On a terminal the line is coloured by what each number is (frequency,\n"
    "symbol rate, constellation size, record index), the name, comments and\n"
    "text that chantab ignores or stops at.\n"
    "\n"
    "      --color=WHEN  auto (the default: only when standard output is a\n"
    "                    terminal and NO_COLOR is unset or empty), always or\n"
    "                    never\n"
    "\n"
    "Exit status: 0 chantab compiles the file, 1 it stops there or the file\n"
    "cannot be read, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 1> kExplainOptions{{{"color", 0, true}}};
int RunExplain(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_EXPLAIN_H_
