// The language server's ways around a description, as plain functions of a
// document's analysis like those of features.h: where a carried value was
// set, the record of each line as a code lens, the sections that comment
// lines open, the lines that share a frequency or an index, and completion.
#ifndef CHANTAB_LSP_NAVIGATION_H_
#define CHANTAB_LSP_NAVIGATION_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lsp/features.h"

namespace chantab::lsp {

// Where the values that `line` and `column` stand on came from. On a number
// of a record line: the number that set its field for the record before
// (the value it repeats or replaces). Elsewhere on a record line: the
// numbers that set each field the line carries over. Empty where a value
// comes from no line (the values every table starts from) or there is no
// record.
std::vector<Span> Definitions(const Analysis& analysis, std::uint64_t line, std::size_t column);

// For record lines asked in increasing order, the number that set each
// field the line carries over, by field: record index, frequency, symbol
// rate, constellation size; nullopt for a field the line sets itself or that
// no line set, and for every field of a line that writes no record.
class CarriedFrom {
 public:
  // `analysis` must outlive this.
  explicit CarriedFrom(const Analysis& analysis) : analysis_(analysis) {}
  std::array<std::optional<Span>, 4> At(std::uint64_t line);

 private:
  const Analysis& analysis_;
  std::uint64_t next_ = 1;                        // the first line not yet walked
  std::array<std::optional<Span>, 4> setters_{};  // by ValueClass
};

// What a line writes, for editors that show code lenses rather than inlay
// hints: the hints' labels, at the start of their lines.
struct Lens {
  std::uint64_t line;
  std::string title;
};
std::vector<Lens> Lenses(const Analysis& analysis);

// A section that a comment line opens: from it to the last line that is not
// blank before the next such comment line. Lines of chantab, from 1.
struct Fold {
  std::uint64_t first;
  std::uint64_t last;
};
std::vector<Fold> Folds(const Analysis& analysis);

// On a frequency or a record index: the numbers and lines whose records
// share it. `written` marks a number that sets the value; a line that only
// carries it is marked whole.
struct Highlight {
  Span span;
  bool written;
};
std::vector<Highlight> Highlights(const Analysis& analysis, std::uint64_t line, std::size_t column);

// What may be typed at a place: the constellation sizes on a number line,
// and a NAME line where the file has none yet; each only where accepting it
// leaves the line what it was (a comment line, the number after the place).
struct Completion {
  std::string label;
  std::string detail;
  std::string insert;
  bool is_value;  // a number, else a line
  Span replace;   // what `insert` replaces: the part of it typed before the place
};
std::vector<Completion> Completions(const Analysis& analysis, std::uint64_t line,
                                    std::size_t column);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_NAVIGATION_H_
