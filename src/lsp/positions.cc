#include "lsp/positions.h"

#include <algorithm>

namespace chantab::lsp {
namespace {

// The length of the UTF-8 sequence that starts with `lead`, or 1 for a byte
// that starts none.
std::size_t SequenceLength(unsigned char lead) {
  return lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
}

// The bytes of the character at text[i] (at least 1), and its UTF-16 units.
std::size_t CharacterAt(std::string_view text, std::size_t i, std::size_t* units) {
  std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
  if (i + length > text.size()) {
    length = 1;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
      length = 1;
      break;
    }
  }
  *units = length == 4 ? 2 : 1;
  return length;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
  client_starts_.push_back(0);
  lf_starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      client_starts_.push_back(i + 1);
      lf_starts_.push_back(i + 1);
    } else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
      client_starts_.push_back(i + 1);
    }
  }
}

Position LineIndex::ToClient(std::size_t offset, Encoding encoding) const {
  offset = std::min(offset, text_.size());
  auto after = std::upper_bound(client_starts_.begin(), client_starts_.end(), offset);
  std::size_t line = static_cast<std::size_t>(after - client_starts_.begin()) - 1;
  std::size_t start = client_starts_[line];
  if (encoding == Encoding::kUtf8) {
    return {line, offset - start};
  }
  std::uint64_t character = 0;
  for (std::size_t i = start; i < offset;) {
    std::size_t units = 0;
    i += CharacterAt(text_, i, &units);
    character += units;
  }
  return {line, character};
}

std::size_t LineIndex::ToOffset(Position position, Encoding encoding) const {
  if (position.line >= client_starts_.size()) {
    return text_.size();
  }
  std::size_t start = client_starts_[static_cast<std::size_t>(position.line)];
  std::size_t end = position.line + 1 < client_starts_.size()
                        ? client_starts_[static_cast<std::size_t>(position.line) + 1]
                        : text_.size();
  // The line's end is in front of its line break: LF, CR LF or a lone CR.
  if (end > start && text_[end - 1] == '\n') {
    --end;
  }
  if (end > start && text_[end - 1] == '\r') {
    --end;
  }
  if (encoding == Encoding::kUtf8) {
    return start +
           static_cast<std::size_t>(std::min<std::uint64_t>(position.character, end - start));
  }
  std::uint64_t character = 0;
  std::size_t i = start;
  while (i < end && character < position.character) {
    std::size_t units = 0;
    i += CharacterAt(text_, i, &units);
    character += units;
  }
  return std::min(i, end);
}

std::size_t LineIndex::OffsetOf(std::uint64_t line, std::size_t column) const {
  if (line == 0 || line > lf_starts_.size()) {
    return text_.size();
  }
  std::size_t start = lf_starts_[static_cast<std::size_t>(line - 1)];
  return std::min(start + (column == 0 ? 0 : column - 1), text_.size());
}

std::uint64_t LineIndex::ChantabLineAt(std::size_t offset) const {
  auto after = std::upper_bound(lf_starts_.begin(), lf_starts_.end(), offset);
  return static_cast<std::uint64_t>(after - lf_starts_.begin());
}

std::string_view LineIndex::ChantabLine(std::uint64_t line) const {
  if (line == 0 || line > lf_starts_.size()) {
    return {};
  }
  std::size_t start = lf_starts_[static_cast<std::size_t>(line - 1)];
  std::size_t end =
      line < lf_starts_.size() ? lf_starts_[static_cast<std::size_t>(line)] - 1 : text_.size();
  return text_.substr(start, end - start);
}

}  // namespace chantab::lsp
