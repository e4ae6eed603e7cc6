// Semantic tokens: the kinds of inspect/kinds.h in the protocol's encoding,
// so that an editor colours each number by what chantab makes of it.
#ifndef CHANTAB_LSP_SEMANTIC_TOKENS_H_
#define CHANTAB_LSP_SEMANTIC_TOKENS_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/features.h"
#include "lsp/positions.h"

namespace chantab::lsp {

// The legend, by index. The four kinds of number are types of their own;
// an editor package declares each with a standard super-type ("number",
// "comment", ...) so that themes without them still colour them.
inline constexpr std::array<std::string_view, 9> kTokenTypes = {
    "frequency", "symbolRate", "constellation", "recordIndex", "keyword",
    "string",    "comment",    "ignored",       "invalid",
};
inline constexpr std::array<std::string_view, 3> kTokenModifiers = {
    "hexadecimal",     // written with a "$", "x" or "0x" prefix
    "repeatsCarried",  // the record carried this value already
    "notApplied",      // on a line whose numbers chantab never applies
};

// The tokens of the client's lines `first` to `last` (from 0, both
// included), five numbers each as the protocol has them: line and start
// relative to the token before, length, type, modifiers. No token spans
// two of the client's lines; blanks and separators have none.
std::vector<std::uint32_t> SemanticTokens(const Analysis& analysis, Encoding encoding,
                                          std::uint64_t first = 0, std::uint64_t last = UINT64_MAX);

// The one edit that turns `old_data` into `new_data`: the numbers between
// their common start and their common end.
struct TokensEdit {
  std::size_t start;
  std::size_t delete_count;
  std::vector<std::uint32_t> data;
};
TokensEdit TokensDelta(const std::vector<std::uint32_t>& old_data,
                       const std::vector<std::uint32_t>& new_data);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_SEMANTIC_TOKENS_H_
