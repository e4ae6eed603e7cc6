// Colour on a terminal: the text of a description coloured by the kind of
// each byte (kinds.h), and check's problems quoted under their lines.
#ifndef CHANTAB_ANALYSIS_COLOUR_H_
#define CHANTAB_ANALYSIS_COLOUR_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check.h"
#include "analysis/kinds.h"

namespace chantab::analysis {

// The terminal's colour (an ANSI SGR sequence) for a kind, empty for none.
std::string_view PaintOf(const KindRange& range);
inline constexpr std::string_view kPaintReset = "\x1b[0m";

// `text`, a line as read, without its blanks at the end, made printable and
// cut to `columns` as PrintableInColumns does, each piece of `pieces`
// (LineKinds of the line) in its colour. *width gets the columns it fills.
std::string ColouredInColumns(std::string_view text, const std::vector<KindRange>& pieces,
                              std::size_t columns, std::size_t* width);

// The lines that check quotes under a diagnostic on a terminal: the line as
// stored, coloured by its kinds, and a mark under the text the diagnostic is
// about. `kinds` is DescriptionKinds(bytes).
class QuotedLines {
 public:
  // `bytes` and `kinds` must outlive this.
  QuotedLines(std::string_view bytes, const std::vector<KindRange>& kinds);
  // Two lines, each ending in a line end; empty for a place outside the file.
  std::string Quote(const Diagnostic& diagnostic) const;
  // "FILE:LINE:COLUMN: error: TEXT" with the place in bold, the severity in
  // its colour.
  static std::string Heading(std::string_view file, const Diagnostic& diagnostic);

 private:
  std::string_view bytes_;
  const std::vector<KindRange>& kinds_;
  std::vector<std::size_t> line_starts_;  // after each LF
};

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_COLOUR_H_
