// `check`: every problem of a description file at once, each with its place.
#ifndef CHANTAB_ANALYSIS_CHECK_H_
#define CHANTAB_ANALYSIS_CHECK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cable.h"
#include "analysis/rules.h"
#include "description/line_reader.h"

namespace chantab::analysis {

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
  using Severity = analysis::Severity;  // its rule's

  std::uint64_t line;  // counted from 1
  std::size_t column;  // counted from 1, in the line as stored, a CR dropped on reading included
  Severity severity;
  std::string text;
  // How many bytes from `column` on, in the line as stored, the diagnostic is
  // about (a token, a field, a byte); 0 when it concerns no text of the line,
  // as a missing name.
  std::size_t length = 0;
  // What kind of problem it is, in a word that stays when the wording
  // changes ("not-an-integer", "second-name", ...), for editors: its rule's.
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

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_CHECK_H_
