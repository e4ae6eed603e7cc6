// `check`: every problem of a description file at once, each with its place.
#ifndef CHANTAB_INSPECT_CHECK_H_
#define CHANTAB_INSPECT_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_reader.h"

namespace chantab::inspect {

struct Diagnostic {
  enum class Severity { kError, kWarning };

  std::uint64_t line;  // counted from 1
  std::size_t column;  // counted from 1, in the line as read
  Severity severity;
  std::string text;
};

struct CheckResult {
  std::vector<Diagnostic> diagnostics;  // by line, then column
  std::optional<std::string> name;      // what the name pass finds
  std::size_t records = 0;              // number lines that the record pass accepts
};

// Reads `source` by the compiler's line rules. Errors are what would stop the
// compiler; warnings mark lines that compile but rarely mean what they say.
CheckResult CheckDescription(description::ByteSource& source);

// "FILE:LINE:COLUMN: error: TEXT" or "...: warning: TEXT", without a line end.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

// "FILE: table "NAME", N records, E errors, W warnings", without a line end.
std::string FormatSummary(std::string_view file, const CheckResult& result);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_CHECK_H_
