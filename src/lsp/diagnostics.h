// The one writer of diagnostics in the protocol's JSON: publishDiagnostics
// and the diagnostics a code action names. Written straight as text: a
// document may have a hundred thousand problems, and a JSON tree of them
// costs several times their analysis.
#ifndef CHANTAB_LSP_DIAGNOSTICS_H_
#define CHANTAB_LSP_DIAGNOSTICS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/features.h"
#include "lsp/positions.h"

namespace chantab::lsp {

// Appends LSP's Diagnostic of `problem`, a problem of the document `uri`,
// to `out` as JSON text.
void AppendDiagnostic(std::string& out, const Analysis& analysis, Encoding encoding,
                      std::string_view uri, const Problem& problem);

// At most this many of a document's problems are published: editors slow
// down under more (check lists them all).
inline constexpr std::size_t kMostPublished = 2000;

// The publishDiagnostics notification of the document `uri`: the problems
// of `analysis`, none without one (a closed document). The version is left
// out where the document has none. Of more than kMostPublished, every error
// and the warnings nearest chantab's line `near` (where the last edit was),
// and one diagnostic on the first line that says how many more there are.
std::string PublishDiagnostics(std::string_view uri, std::optional<std::int64_t> version,
                               const Analysis* analysis, Encoding encoding, std::uint64_t near = 1);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_DIAGNOSTICS_H_
