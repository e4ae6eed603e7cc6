#include "analysis/format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/line_reader.h"
#include "description/line_rules.h"
#include "driver/compile_in_memory.h"

namespace chantab::analysis {
namespace {

using description::kCommentReach;
using description::NumberLine;

// The longest number written without leading zeros: "-2147483648". A longer
// token is aligned with nothing, so that one line of zeros cannot widen
// every line of its block.
constexpr std::size_t kAlignedToken = 11;
constexpr std::string_view kSeparator = ", ";
constexpr std::size_t kCommentGap = 2;

// One line of the file, with its line end: "\n", "\r\n", none for the last
// line, or for the line a Ctrl-Z ends, everything from the Ctrl-Z on.
struct RawLine {
  std::string_view content;
  std::string_view end;
};

// The file's lines as format sees them: split at each LF before the first
// Ctrl-Z, every byte in exactly one line.
class RawLines {
 public:
  explicit RawLines(std::string_view bytes)
      : bytes_(bytes), read_end_(std::min(bytes.find(description::kCtrlZ), bytes.size())) {}

  bool Next(RawLine* line) {
    if (done_) {
      return false;
    }
    std::size_t lf = bytes_.substr(0, read_end_).find('\n', position_);
    if (lf == std::string_view::npos) {
      *line = {bytes_.substr(position_, read_end_ - position_), bytes_.substr(read_end_)};
      done_ = true;
      return true;
    }
    std::size_t start = position_;
    position_ = lf + 1;
    // A CR right before the LF is part of the line end; any other CR is text
    // that chantab drops.
    std::size_t content_end = lf > start && bytes_[lf - 1] == '\r' ? lf - 1 : lf;
    *line = {bytes_.substr(start, content_end - start),
             bytes_.substr(content_end, position_ - content_end)};
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t read_end_;
  std::size_t position_ = 0;
  bool done_ = false;
};

enum class Kind { kBlank, kComment, kName, kNumbers, kKept };

// What a line is to format, and its parts.
struct Shape {
  Kind kind = Kind::kKept;
  std::array<std::string_view, NumberLine::kMaxNumbers> tokens{};
  std::size_t count = 0;
  bool aligned = true;       // every token short enough to align
  std::string_view value;    // of a NAME line
  std::string_view comment;  // from its ";", without spaces and tabs at its end
};

std::string_view WithoutEndSpace(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

bool EndsToken(char c) {
  return description::IsBlank(c) || c == ',' || c == ';';
}

Shape ShapeOf(std::string_view content, bool after_byte_order_mark) {
  Shape shape;
  // chantab reads a byte-order mark as text of the first line, drops a CR
  // without an LF and reads a zero byte as a blank: such a line stays as the
  // author wrote it, for check to point at.
  if (after_byte_order_mark ||
      std::any_of(content.begin(), content.end(), [](char c) { return c == '\r' || c == '\0'; })) {
    return shape;
  }
  description::CleanLine clean(content);
  if (clean.joined()) {
    return shape;  // text past the comment's reach counts: moving the comment would move it
  }
  if (clean.comment_column() != 0) {
    shape.comment = WithoutEndSpace(content.substr(clean.comment_column() - 1));
  }
  std::string_view text = clean.text();
  if (std::size_t equals = text.find('='); equals != std::string_view::npos) {
    std::optional<description::KeyLine> key = description::SplitKeyLine(text);
    if (!key || !description::IsNameKey(key->key)) {
      return shape;
    }
    // chantab cuts the value to 255 bytes before it trims it: the new
    // value, with the blank in front and the gap before a comment, must
    // stay within that reach, as must the old one.
    std::size_t laid = (key->value.empty() ? 0 : 1 + key->value.size()) +
                       (shape.comment.empty() ? 0 : kCommentGap);
    if (text.size() - equals - 1 > kCommentReach || laid > kCommentReach) {
      return shape;
    }
    shape.kind = Kind::kName;
    shape.value = key->value;
    return shape;
  }
  if (description::Trim(text).empty()) {
    shape.kind = shape.comment.empty() ? Kind::kBlank : Kind::kComment;
    return shape;
  }
  NumberLine parsed = description::ApplyRecordRule(content);
  if (parsed.result != NumberLine::Result::kNumbers) {
    return shape;  // chantab stops here: check points at the line as it stands
  }
  shape.kind = Kind::kNumbers;
  shape.count = parsed.count;
  for (std::size_t i = 0; i < parsed.count; ++i) {
    std::size_t start = parsed.columns[i] - 1;
    std::size_t end = start;
    while (end < text.size() && !EndsToken(text[end])) {
      ++end;
    }
    shape.tokens[i] = text.substr(start, end - start);
    shape.aligned = shape.aligned && end - start <= kAlignedToken;
  }
  return shape;
}

// The widths of one block of number lines.
struct Block {
  std::array<std::size_t, NumberLine::kMaxNumbers> columns{};
  std::size_t most_numbers = 0;  // of an aligned line

  // The width of the numbers of the widest aligned line.
  std::size_t Width() const {
    std::size_t width = 0;
    for (std::size_t i = 0; i < most_numbers; ++i) {
      width += columns[i] + (i > 0 ? kSeparator.size() : 0);
    }
    return width;
  }
};

// Calls take(shape, raw line) for each line and tells which lines continue
// a block of number lines.
template <typename Take>
void ForEachShape(std::string_view bytes, Take take) {
  RawLines lines(bytes);
  RawLine line;
  bool first = true;
  while (lines.Next(&line)) {
    Shape shape = ShapeOf(line.content, first && bytes.starts_with(description::kByteOrderMark));
    first = false;
    take(shape, line);
  }
}

// True for the lines that end a block of number lines.
bool EndsBlock(Kind kind) {
  return kind != Kind::kNumbers && kind != Kind::kComment;
}

void AppendNumbers(const Shape& shape, const Block* block, std::string& out) {
  std::size_t start = out.size();
  for (std::size_t i = 0; i < shape.count; ++i) {
    if (i > 0) {
      out += kSeparator;
    }
    if (block != nullptr) {
      out.append(block->columns[i] - shape.tokens[i].size(), ' ');
    }
    out += shape.tokens[i];
  }
  if (!shape.comment.empty()) {
    std::size_t column = block != nullptr ? block->Width() : out.size() - start;
    out.append(column - (out.size() - start) + kCommentGap, ' ');
    out += shape.comment;
  }
}

}  // namespace

std::string FormatLayout(std::string_view bytes) {
  // The first pass measures each block, the second writes: memory stays
  // with the number of blocks, not lines.
  std::vector<Block> blocks;
  bool in_block = false;
  ForEachShape(bytes, [&](const Shape& shape, const RawLine&) {
    if (EndsBlock(shape.kind)) {
      in_block = false;
    }
    if (shape.kind != Kind::kNumbers) {
      return;
    }
    if (!in_block) {
      blocks.emplace_back();
      in_block = true;
    }
    if (shape.aligned) {
      Block& block = blocks.back();
      for (std::size_t i = 0; i < shape.count; ++i) {
        block.columns[i] = std::max(block.columns[i], shape.tokens[i].size());
      }
      block.most_numbers = std::max(block.most_numbers, shape.count);
    }
  });

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  std::size_t next_block = 0;
  in_block = false;
  ForEachShape(bytes, [&](const Shape& shape, const RawLine& line) {
    if (EndsBlock(shape.kind)) {
      in_block = false;
    }
    switch (shape.kind) {
      case Kind::kBlank:
        break;
      case Kind::kComment:
        out += shape.comment;
        break;
      case Kind::kName:
        out += shape.value.empty() ? "NAME =" : "NAME = ";
        out += shape.value;
        if (!shape.comment.empty()) {
          out.append(kCommentGap, ' ');
          out += shape.comment;
        }
        break;
      case Kind::kNumbers:
        if (!in_block) {
          ++next_block;
          in_block = true;
        }
        AppendNumbers(shape, shape.aligned ? &blocks[next_block - 1] : nullptr, out);
        break;
      case Kind::kKept:
        out += line.content;
        break;
    }
    out += line.end;
  });
  return out;
}

bool SameCompilation(std::string_view before, std::string_view after) {
  Compiled old_run = CompileInMemory(before, true);
  Compiled new_run = CompileInMemory(after, true);
  return old_run.status == new_run.status && old_run.table == new_run.table &&
         old_run.output == new_run.output && old_run.errors == new_run.errors;
}

namespace {

// The lines of `bytes` as ApplyEdits counts them, each without its LF and
// the CR before it.
std::vector<std::string_view> LinesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (true) {
    std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (lf == std::string_view::npos) {
      return lines;
    }
    bytes.remove_prefix(lf + 1);
  }
}

}  // namespace

std::vector<TextAt> EditsInLayout(std::string_view bytes, const std::vector<TextAt>& edits) {
  if (edits.empty() || FormatLayout(bytes) != bytes) {
    return edits;
  }
  const std::vector<std::string_view> before = LinesOf(bytes);
  std::vector<bool> removed(before.size(), false);
  std::vector<bool> edited(before.size(), false);
  for (const TextAt& edit : edits) {
    if (edit.line < 1 || edit.line > before.size() || edit.column < 1) {
      return edits;
    }
    const auto index = static_cast<std::size_t>(edit.line - 1);
    const bool within = edit.text.find('\n') == std::string::npos &&
                        edit.column - 1 + edit.length <= before[index].size();
    const bool whole_line = edit.column == 1 && edit.text.empty() &&
                            edit.length > before[index].size() && index + 1 < before.size();
    if (removed[index] || (!within && !whole_line) || (whole_line && edited[index])) {
      return edits;
    }
    (whole_line ? removed : edited)[index] = true;
  }
  const std::string fixed = ApplyEdits(bytes, edits);
  const FormatResult laid = FormatDescription(fixed);
  if (laid.verdict == FormatResult::Verdict::kRefused) {
    return edits;
  }
  const std::vector<std::string_view> plain = LinesOf(fixed);
  const std::vector<std::string_view> after = LinesOf(laid.bytes);
  if (after.size() != plain.size() ||
      after.size() + static_cast<std::size_t>(std::count(removed.begin(), removed.end(), true)) !=
          before.size()) {
    return edits;
  }
  std::vector<TextAt> kept;
  std::size_t next = 0;  // the line in `plain` and `after`
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::uint64_t line = i + 1;
    auto on_line = [line](const TextAt& edit) { return edit.line == line; };
    if (removed[i] || (after[next] == plain[next] && edited[i])) {
      std::copy_if(edits.begin(), edits.end(), std::back_inserter(kept), on_line);
    } else if (after[next] != before[i]) {
      kept.push_back({line, 1, before[i].size(), std::string(after[next])});
    }
    if (!removed[i]) {
      ++next;
    }
  }
  return kept;
}

FormatResult FormatDescription(std::string_view bytes, Layout layout) {
  std::string laid = layout(bytes);
  if (laid == bytes) {
    return {FormatResult::Verdict::kUnchanged, std::move(laid)};
  }
  if (!SameCompilation(bytes, laid)) {
    return {FormatResult::Verdict::kRefused, std::string(bytes)};
  }
  return {FormatResult::Verdict::kChanged, std::move(laid)};
}

}  // namespace chantab::analysis
