#include "lsp/semantic_tokens.h"

#include <algorithm>
#include <optional>

#include "analysis/kinds.h"

namespace chantab::lsp {
namespace {

using analysis::TextKind;

// The legend's index of a kind; nullopt for the kinds that get no token.
std::optional<std::uint32_t> TypeOf(TextKind kind) {
  switch (kind) {
    case TextKind::kBlank:
    case TextKind::kSeparator:
      return std::nullopt;
    case TextKind::kFrequency:
      return 0;
    case TextKind::kSymbolRate:
      return 1;
    case TextKind::kConstellation:
      return 2;
    case TextKind::kRecordIndex:
      return 3;
    case TextKind::kKey:
      return 4;
    case TextKind::kName:
      return 5;
    case TextKind::kComment:
      return 6;
    case TextKind::kIgnored:
    case TextKind::kOutside:
      return 7;
    case TextKind::kBad:
      return 8;
  }
  return std::nullopt;
}

std::uint32_t ModifiersOf(const analysis::KindRange& range) {
  return (range.hexadecimal ? 1u : 0u) | (range.repeats_carried ? 2u : 0u) |
         (range.not_applied ? 4u : 0u);
}

}  // namespace

std::vector<std::uint32_t> SemanticTokens(const Analysis& analysis, Encoding encoding,
                                          std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint32_t> data;
  Position previous;
  auto add = [&](std::size_t begin, std::size_t end, std::uint32_t type, std::uint32_t modifiers) {
    Position from = analysis.ToClient(begin, encoding);
    Position to = analysis.ToClient(end, encoding);
    if (from.line < first || from.line > last || to.character <= from.character) {
      return;
    }
    data.push_back(static_cast<std::uint32_t>(from.line - previous.line));
    data.push_back(static_cast<std::uint32_t>(
        from.line == previous.line ? from.character - previous.character : from.character));
    data.push_back(static_cast<std::uint32_t>(to.character - from.character));
    data.push_back(type);
    data.push_back(modifiers);
    previous = from;
  };
  const std::string_view text = analysis.text;
  for (const analysis::KindRange& range : analysis::DescriptionKinds(text, analysis.lines())) {
    std::optional<std::uint32_t> type = TypeOf(range.kind);
    if (!type) {
      continue;
    }
    // Only text after a Ctrl-Z holds line ends: one token per client line.
    std::size_t begin = range.begin;
    while (begin < range.end) {
      std::size_t end = std::min(text.find_first_of("\r\n", begin), range.end);
      add(begin, end, *type, ModifiersOf(range));
      begin = end;
      while (begin < range.end && (text[begin] == '\r' || text[begin] == '\n')) {
        ++begin;
      }
    }
  }
  return data;
}

TokensEdit TokensDelta(const std::vector<std::uint32_t>& old_data,
                       const std::vector<std::uint32_t>& new_data) {
  std::size_t start = 0;
  while (start < old_data.size() && start < new_data.size() && old_data[start] == new_data[start]) {
    ++start;
  }
  std::size_t common_end = 0;
  while (common_end < old_data.size() - start && common_end < new_data.size() - start &&
         old_data[old_data.size() - 1 - common_end] == new_data[new_data.size() - 1 - common_end]) {
    ++common_end;
  }
  return {start, old_data.size() - start - common_end,
          std::vector<std::uint32_t>(new_data.begin() + static_cast<std::ptrdiff_t>(start),
                                     new_data.end() - static_cast<std::ptrdiff_t>(common_end))};
}

}  // namespace chantab::lsp
