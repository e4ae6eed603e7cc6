// `format`: one layout for every description file, which never changes what
// chantab makes of it.
#ifndef CHANTAB_ANALYSIS_FORMAT_H_
#define CHANTAB_ANALYSIS_FORMAT_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check.h"

namespace chantab::analysis {

// The layout of `bytes`, line for line: no line is added, removed or moved,
// and every line keeps its line end (LF, CR LF or none). Number lines give
// their numbers as written, right-aligned in columns and separated by ", "
// (a comma at the end dropped), within each block of number lines that no
// blank line, NAME line or kept line interrupts (comment lines do not);
// their comments start in one column of the block, two spaces after the
// widest numbers. A NAME line becomes "NAME = value", its value trimmed as
// chantab trims it and otherwise kept. A comment line starts at its ";".
// Blank lines become empty, and no formatted line ends in spaces or tabs.
// Kept byte for byte: a line that chantab stops on (a token that is no
// integer, more than four numbers), a key line of another key, a line that
// holds a zero byte or a CR without an LF, a line whose comment reaches past
// 255 bytes (the text after it counts again), a NAME line whose value
// chantab cuts, the first line of a file that starts with a byte-order mark,
// and everything from the first Ctrl-Z on. No guard: see FormatDescription.
std::string FormatLayout(std::string_view bytes);

// True when chantab makes the same of both files: the same exit status,
// Tavro.dat bytes (or none), listing, messages and failure report.
bool SameCompilation(std::string_view before, std::string_view after);

struct FormatResult {
  enum class Verdict {
    kUnchanged,  // the file has the layout already
    kChanged,    // `bytes` holds the new layout
    kRefused,    // the layout would compile differently: `bytes` is the file as it was
  };
  Verdict verdict;
  std::string bytes;
};
using Layout = std::string (*)(std::string_view bytes);

// `layout` applied to `bytes` under a guard: the result is taken only when
// SameCompilation holds, and the file stays as it is otherwise.
FormatResult FormatDescription(std::string_view bytes, Layout layout = FormatLayout);

// A fix's edits for a file that has format's layout, so that it keeps it:
// each line the fix changes, and each line of its block whose columns then
// move, replaced whole by its new layout (a line the fix removes is removed
// as before). `edits` as they are for a file without the layout, for edits
// other than replacements within a line and removals of whole lines, and
// where the new layout would compile differently (FormatDescription).
std::vector<TextAt> EditsInLayout(std::string_view bytes, const std::vector<TextAt>& edits);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_FORMAT_H_
