// `check`: every problem of a description file at once, each with its place.
#ifndef CHANTAB_INSPECT_CHECK_H_
#define CHANTAB_INSPECT_CHECK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_reader.h"
#include "inspect/cable.h"
#include "inspect/command.h"

namespace chantab::inspect {

// Bytes [column, column + length) of a line of the file, as stored, with
// what they are to a diagnostic or what replaces them in a fix.
struct TextAt {
  std::uint64_t line;  // counted from 1
  std::size_t column;  // counted from 1, in the line as stored
  // May reach past the line's bytes over its LF: removing the whole line.
  std::size_t length;
  std::string text;

  friend bool operator==(const TextAt&, const TextAt&) = default;
};

// A change that makes a warning's line say what it most likely meant.
struct Fix {
  std::string title;          // names the token it changes and the line
  std::vector<TextAt> edits;  // replacements; none overlaps another
};

struct Diagnostic {
  enum class Severity { kError, kWarning };

  std::uint64_t line;  // counted from 1
  std::size_t column;  // counted from 1, in the line as stored, a CR dropped on reading included
  Severity severity;
  std::string text;
  // How many bytes from `column` on, in the line as stored, the diagnostic is
  // about (a token, a field, a byte); 0 when it concerns no text of the line,
  // as a missing name.
  std::size_t length = 0;
  // What kind of problem it is, in a word that stays when the wording
  // changes ("not-an-integer", "second-name", ...), for editors.
  std::string_view code;
  // Another place the diagnostic is about, with what it is there ("record
  // 17": the first on a repeated frequency).
  std::optional<TextAt> related;
  // Where one change is clearly what was meant; shared by the diagnostic's
  // copies, as it never changes.
  std::shared_ptr<const Fix> fix;
};

struct CheckResult {
  std::vector<Diagnostic> diagnostics;  // by line, then column
  const ChannelPlan* plan = nullptr;    // frequencies were checked against it
  std::optional<std::string> name;      // what the name pass finds
  std::size_t records = 0;              // records that chantab writes
  std::optional<Diagnostic> stop;       // the error where chantab stops, one of `diagnostics`
};

struct CheckOptions {
  // The channel plan that frequencies are checked against where the file
  // names none ("; chantab-plan: NAME"); null: none.
  const ChannelPlan* plan = nullptr;
};

// Reads the whole file `bytes` by the compiler's line rules. Errors are what
// would stop the compiler; warnings mark lines that compile but rarely mean
// what they say, and values that cable networks do not carry.
CheckResult CheckDescription(std::string_view bytes, const CheckOptions& options = {});
// How many of the result's diagnostics have `severity`.
std::size_t CountOf(const CheckResult& result, Diagnostic::Severity severity);

// The first Ctrl-Z of the file `bytes`, where text that is not blank follows
// it: chantab never reads that text. `last_line` is the last line that the
// line reader gave.
struct CtrlZPlace {
  std::uint64_t line;  // counted from 1
  std::size_t column;  // counted from 1, in the line as stored
  std::size_t offset;  // in the file
};
std::optional<CtrlZPlace> FindCtrlZBeforeText(std::string_view bytes,
                                              const description::Line& last_line);

// `bytes` with the edits of a fix made; edits outside the file change nothing.
std::string ApplyEdits(std::string_view bytes, const std::vector<TextAt>& edits);

// "FILE:LINE:COLUMN: error: TEXT" or "...: warning: TEXT", without a line end.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

// "FILE: table "NAME", N records, E errors, W warnings", without a line end.
std::string FormatSummary(std::string_view file, const CheckResult& result);

// The `check` command.
inline constexpr std::string_view kCheckHelp =
    "Usage: chantab-inspect check [--werror] [--plan NAME] [--color=WHEN] FILE...\n"
    "Reads each description file (\"-\" for standard input, at most once) by\n"
    "chantab's own rules and reports every problem as FILE:LINE:COLUMN: error:\n"
    "... or warning: ..., then a summary line per file with the table name the\n"
    "compiler would take.\n"
    "\n"
    "Errors stop chantab: a missing or too long name, a token that is not an\n"
    "integer, more than four numbers on a line. Warnings mark lines that\n"
    "compile but rarely mean what they say, and values no cable network\n"
    "carries: a frequency in Hz or MHz, a symbol rate in S/s, a frequency\n"
    "outside the cable band (47 to 1218 MHz), a symbol rate above 7200 kS/s,\n"
    "two records on one frequency, channels whose bands (symbol rate x 1.15)\n"
    "overlap by more than 300 kHz, and with a channel plan, a frequency off\n"
    "its raster.\n"
    "\n"
    "      --plan NAME   check frequencies against the channel plan NAME where\n"
    "                    a file names none in a comment (\"; chantab-plan: NAME\"):\n"
    "                      de  Germany: D channels, 8 MHz from 114, S21-S41, K21-K69\n"
    "                      eu  Europe: 8 MHz raster from 114 MHz, S21-S41, K21-K69\n"
    "                      us  North America, Brazil: CEA-542 cable channels, 6 MHz\n"
    "      --werror      count warnings as errors\n"
    "      --color=WHEN  auto (the default: only when standard output is a\n"
    "                    terminal and NO_COLOR is unset or empty), always or\n"
    "                    never; in colour each problem's line is quoted under\n"
    "                    it, coloured by what each number is, the problem's\n"
    "                    text marked\n"
    "\n"
    "Exit status: 0 no errors, 1 errors or an unreadable file, 2 a usage fault.\n";
inline constexpr std::array<OptionSpec, 3> kCheckOptions{
    {{"werror", 0, false}, {"plan", 0, true}, {"color", 0, true}}};
int RunCheck(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_CHECK_H_
