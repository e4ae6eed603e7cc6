/*
 * Colours a line of a description by the kinds of its bytes and quotes the line a diagnostic
 * points at with a mark below it. QuotedLines finds every line start once, when built; Quote cuts
 * the kind ranges to one line, counts them from its start and hands them to ColouredInColumns,
 * which takes each colour from PaintOf. The width that comes back limits the mark to text that is
 * shown. The ranges must be sorted by their ends, since Quote searches them by halves.
 */
#include "analysis/colour.h"

#include <algorithm>

#include "analysis/text.h"
#include "description/line_rules.h"

namespace chantab::analysis {

namespace {

constexpr std::size_t kQuoteColumns = 100;
// Wider than any line: PrintableInColumns without a cut.
constexpr std::size_t kUncut = std::size_t{1} << 30;

std::size_t ColumnsOf(std::string_view text) {
  std::size_t width = 0;
  PrintableInColumns(text, kUncut, &width);
  return width;
}

}  // namespace

std::string_view PaintOf(const KindRange& range) {
  // Numbers chantab never applies are dimmed in their own colour.
  switch (range.kind) {
    case TextKind::kBlank:
    case TextKind::kSeparator:
      return "";
    case TextKind::kKey:
      return "\x1b[1;34m";
    case TextKind::kName:
      return "\x1b[1m";
    case TextKind::kFrequency:
      return range.not_applied ? "\x1b[2;36m" : "\x1b[36m";
    case TextKind::kSymbolRate:
      return range.not_applied ? "\x1b[2;33m" : "\x1b[33m";
    case TextKind::kConstellation:
      return range.not_applied ? "\x1b[2;35m" : "\x1b[35m";
    case TextKind::kRecordIndex:
      return range.not_applied ? "\x1b[2;32m" : "\x1b[32m";
    case TextKind::kComment:
      return "\x1b[90m";
    case TextKind::kIgnored:
    case TextKind::kOutside:
      return "\x1b[2m";
    case TextKind::kBad:
      return "\x1b[1;4;31m";
  }
  return "";
}

std::string ColouredInColumns(std::string_view text, const std::vector<KindRange>& pieces,
                              std::size_t columns, std::size_t* width) {
  while (!text.empty() && description::IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  std::string plain = PrintableInColumns(text, columns, width);
  // A line that fits equals its full printable form, so a difference means it was cut and ends in
  // "...": of 100 bytes, 97 are then left for the pieces.
  const bool cut = plain != Printable(text);
  std::size_t left = plain.size() - (cut ? 3 : 0);  // bytes of `plain` before its "..."
  std::string coloured;
  std::string shown;  // what `coloured` shows, to compare with `plain`
  for (const KindRange& piece : pieces) {
    // A piece can begin past the end once the blanks are taken off, where substr would throw; one
    // that only ends past it is cut by substr.
    if (left == 0 || piece.begin >= text.size()) {
      break;
    }
    std::string part = Printable(text.substr(piece.begin, piece.end - piece.begin));
    part.resize(std::min(part.size(), left));
    left -= part.size();
    shown += part;
    std::string_view paint = PaintOf(piece);
    coloured += paint;
    coloured += part;
    coloured += paint.empty() ? "" : kPaintReset;
  }
  // Pieces split no character where a line is shown; should one, the line
  // goes uncoloured rather than different.
  if (shown != plain.substr(0, shown.size()) || shown.size() != plain.size() - (cut ? 3 : 0)) {
    return plain;
  }
  return cut ? coloured + "..." : coloured;
}

QuotedLines::QuotedLines(std::string_view bytes, const std::vector<KindRange>& kinds)
    : bytes_(bytes), kinds_(kinds), line_starts_{0} {
  // "a\nb" gives the starts 0 and 2; bytes that end in LF also get a start for the empty line
  // after it.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      line_starts_.push_back(i + 1);
    }
  }
}

std::string QuotedLines::Quote(const Diagnostic& diagnostic) const {
  if (diagnostic.line == 0 || diagnostic.line > line_starts_.size()) {
    return {};
  }
  const std::size_t start = line_starts_[static_cast<std::size_t>(diagnostic.line - 1)];
  const std::size_t end = std::min(bytes_.find('\n', start), bytes_.size());
  const std::string_view stored = bytes_.substr(start, end - start);
  std::vector<KindRange> pieces;
  // The first range that ends after the line's start, even if it began on an earlier line. For a
  // line at bytes 10 to 30, a range from 5 to 15 becomes the piece 0 to 5.
  auto first =
      std::upper_bound(kinds_.begin(), kinds_.end(), start,
                       [](std::size_t offset, const KindRange& k) { return offset < k.end; });
  for (auto k = first; k != kinds_.end() && k->begin < end; ++k) {
    KindRange piece = *k;
    piece.begin = std::max(piece.begin, start) - start;
    piece.end = std::min(piece.end, end) - start;
    pieces.push_back(piece);
  }
  std::size_t width = 0;
  std::string number = std::to_string(diagnostic.line);
  std::string gutter = std::string(number.size() < 5 ? 5 - number.size() : 0, ' ');
  std::string text =
      gutter + number + " | " + ColouredInColumns(stored, pieces, kQuoteColumns, &width) + "\n";
  const std::size_t column = std::max<std::size_t>(diagnostic.column, 1);
  // The column counts bytes from 1 and may lie past the line's end, where substr would throw
  // without the min.
  const std::size_t before = ColumnsOf(stored.substr(0, std::min(column - 1, stored.size())));
  std::size_t marked =
      ColumnsOf(stored.substr(std::min(column - 1, stored.size()), diagnostic.length));
  text += std::string(std::max<std::size_t>(gutter.size() + number.size(), 5), ' ') + " | ";
  // Without this test clamp's upper bound could be below its lower one. An empty place still gets
  // "^"; with 100 columns shown and 97 before it, a mark of 10 shrinks to "^~~".
  if (before < width) {
    marked = std::clamp<std::size_t>(marked, 1, width - before);
    std::string_view paint =
        diagnostic.severity == Diagnostic::Severity::kError ? "\x1b[1;31m" : "\x1b[1;35m";
    text += std::string(before, ' ') + std::string(paint) + "^" + std::string(marked - 1, '~') +
            std::string(kPaintReset);
  }
  return text + "\n";
}

std::string QuotedLines::Heading(std::string_view file, const Diagnostic& diagnostic) {
  const bool error = diagnostic.severity == Diagnostic::Severity::kError;
  return "\x1b[1m" + std::string(file) + ":" + std::to_string(diagnostic.line) + ":" +
         std::to_string(diagnostic.column) + ":\x1b[0m " +
         (error ? "\x1b[1;31merror:\x1b[0m " : "\x1b[1;35mwarning:\x1b[0m ") + diagnostic.text;
}

}  // namespace chantab::analysis
