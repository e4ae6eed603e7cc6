#include "lsp/positions.h"

#include <algorithm>

#include "unicode/utf8.h"

namespace chantab::lsp {
namespace {

// The bytes of the character at text[i] (at least 1: a byte that is no
// part of valid UTF-8 counts alone), and its UTF-16 units.
std::size_t CharacterAt(std::string_view text, std::size_t i, std::size_t* units) {
  const std::size_t length = std::max<std::size_t>(unicode::DecodeUtf8(text, i).length, 1);
  *units = length == 4 ? 2 : 1;
  return length;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void FormScan::Add(std::string_view bytes) {
  if (head_.size() < kByteOrderMark.size()) {
    head_ += bytes.substr(0, kByteOrderMark.size() - head_.size());
  }
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_ + std::string(bytes);
    bytes = joined;
    pending_.clear();
  }
  for (std::size_t i = 0; valid_ && i < bytes.size();) {
    const unicode::Utf8Char character = unicode::DecodeUtf8(bytes, i);
    if (character.cut) {
      pending_ = bytes.substr(i);
      break;
    }
    valid_ = character.length > 0;
    i += character.length;
  }
}

FileForm FormScan::form() const {
  return {head_ == kByteOrderMark, !valid_ || !pending_.empty()};
}

SavedText::SavedText(std::string_view text, FileForm form) : bytes_(text) {
  bool mark = form.byte_order_mark && !text.starts_with(kByteOrderMark);
  if (!mark && !form.latin1) {
    return;
  }
  own_.reserve(text.size() + 3);
  if (mark) {
    own_ = kByteOrderMark;
    pieces_.push_back({0, 0, kByteOrderMark.size(), 0});
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto lead = static_cast<unsigned char>(text[i]);
    // U+0080 to U+00FF, C2 80 to C3 BF, are one byte in Latin-1; the rest
    // is saved as it is, as no Latin-1 byte holds it.
    if (!form.latin1 || (lead != 0xC2 && lead != 0xC3) || i + 1 == text.size() ||
        !unicode::IsContinuationByte(text[i + 1])) {
      own_ += text[i];
      continue;
    }
    if (pieces_.empty() || pieces_.back().editor + pieces_.back().editor_length != i ||
        pieces_.back().editor_length == 0) {
      pieces_.push_back({own_.size(), i, 0, 0});
    }
    own_ += static_cast<char>(((lead & 0x03) << 6) | (text[i + 1] & 0x3F));
    pieces_.back().saved_length += 1;
    pieces_.back().editor_length += 2;
    ++i;
  }
  bytes_ = own_;
}

std::size_t SavedText::ToEditor(std::size_t offset) const {
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                [](std::size_t x, const Piece& p) { return x < p.saved; });
  if (after == pieces_.begin()) {
    return offset;
  }
  const Piece& piece = *(after - 1);
  if (offset >= piece.saved + piece.saved_length) {
    return piece.editor + piece.editor_length + (offset - piece.saved - piece.saved_length);
  }
  return piece.editor + (piece.editor_length == 0 ? 0 : 2 * (offset - piece.saved));
}

std::size_t SavedText::ToSaved(std::size_t offset) const {
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                [](std::size_t x, const Piece& p) { return x < p.editor; });
  if (after == pieces_.begin()) {
    return offset;
  }
  const Piece& piece = *(after - 1);
  if (offset >= piece.editor + piece.editor_length) {
    return piece.saved + piece.saved_length + (offset - piece.editor - piece.editor_length);
  }
  return piece.saved + (offset - piece.editor) / 2;
}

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
    std::size_t length = CharacterAt(text_, i, &units);
    if (i + length > offset) {
      break;  // inside the character: its position is the character's
    }
    i += length;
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
