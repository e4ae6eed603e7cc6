// The protocol of what check and explain make of a document: hover, inlay
// hints, quick fixes, document symbols and formatting, over the functions
// of features.h.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/json.h"
#include "lsp/diagnostics.h"
#include "lsp/features.h"
#include "lsp/handlers.h"
#include "lsp/navigation.h"
#include "lsp/params.h"

namespace chantab::lsp {
namespace {

using analysis::Json;

// LSP's kinds of symbol.
constexpr int kSymbolString = 15;
constexpr int kSymbolStruct = 23;

// The label of an inlay hint of the document `uri`: a record's in parts,
// each field the line carries over linked to the number that set it (go to
// definition on the hint); any other as its text. `carried` serves the hints
// of one request, asked in order.
Json HintLabel(const Analysis& analysis, Encoding encoding, CarriedFrom& carried, const Hint& hint,
               const std::string& uri) {
  if (!hint.record) {
    return hint.Label();
  }
  // A field the line does not set links to the line that did.
  const std::array<std::optional<Span>, 4> setters = carried.At(hint.line);
  Json parts = Json::array();
  for (std::size_t k = 0; k < setters.size(); ++k) {
    Json part = {{"value", hint.parts[k]}};
    if (setters[k] && !hint.set[k]) {
      part["tooltip"] = "carried over from line " + std::to_string(setters[k]->line);
      part["location"] = {{"uri", uri}, {"range", RangeJson(analysis, encoding, *setters[k])}};
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// The edits of lines first to last; when format leaves the document as it
// is, none, and a message that says so.
Json FormatReply(Call& call, std::uint64_t first, std::uint64_t last) {
  const Analysis& analysis = call.analysis();
  bool refused = false;
  Json edits = EditsJson(analysis, call.encoding(),
                         JoinEdits(analysis, FormatEdits(analysis, first, last, &refused)));
  if (refused) {
    call.ShowWarning(
        "chantab: format left the document as it is: chantab would compile the new layout "
        "differently (a fault of format: please report it)");
  }
  return edits;
}

}  // namespace

Json OnHover(Call& call) {
  // The position is checked even where the document is not open.
  PositionOf(Need(call.params(), "params", {"position"}, Type::kObject), "params.position");
  const Analysis& analysis = call.analysis();
  auto [line, column] = PlaceOf(analysis, call.encoding(), call.params());
  std::optional<HoverText> hover = HoverAt(analysis, line, column);
  if (!hover) {
    return nullptr;
  }
  return {{"contents", {{"kind", "plaintext"}, {"value", hover->text}}},
          {"range", RangeJson(analysis, call.encoding(), hover->span)}};
}

Json OnInlayHint(Call& call) {
  auto [start, end] = RangeOf(call.params());
  const Analysis& analysis = call.analysis();
  Encoding encoding = call.encoding();
  std::uint64_t first = analysis.index.ChantabLineAt(analysis.ToOffset(start, encoding));
  std::uint64_t last = analysis.index.ChantabLineAt(
      std::max(analysis.ToOffset(start, encoding), analysis.ToOffset(end, encoding)));
  CarriedFrom carried(analysis);
  Json hints = Json::array();
  for (const Hint& hint : Hints(analysis, first, last)) {
    std::string_view stored = analysis.index.ChantabLine(hint.line);
    std::size_t line_end = stored.find_last_not_of('\r');
    std::size_t offset =
        analysis.index.OffsetOf(hint.line, line_end == std::string_view::npos ? 1 : line_end + 2);
    hints.push_back({{"position", PositionJson(analysis.ToClient(offset, encoding))},
                     {"label", HintLabel(analysis, encoding, carried, hint, call.uri())},
                     {"paddingLeft", true}});
  }
  return hints;
}

// The fixes of the problems that the range asked touches, and of those the
// client names in the context.
Json OnCodeAction(Call& call) {
  auto [start, end] = RangeOf(call.params());
  const Analysis& analysis = call.analysis();
  Encoding encoding = call.encoding();
  std::size_t from = analysis.ToOffset(start, encoding);
  std::size_t to = std::max(from, analysis.ToOffset(end, encoding));
  const Json* named = Find(call.params(), {"context", "diagnostics"});
  // Only the problems chosen are made whole: a document may have a hundred
  // thousand, and the client asks at each move of the cursor.
  std::vector<Problem> chosen;
  for (std::size_t k = 0; k < analysis.check.diagnostics.size(); ++k) {
    const Span span = ProblemSpan(analysis, k);
    auto [problem_start, problem_end] = OffsetsOf(analysis, span);
    bool touched = problem_start <= to && from <= problem_end;
    bool in_context = false;
    if (named != nullptr && named->is_array() && !named->empty() && !touched) {
      Json range = RangeJson(analysis, encoding, span);
      const Json code = std::string(analysis.check.diagnostics[k].code);
      in_context = std::any_of(named->begin(), named->end(), [&](const Json& diagnostic) {
        return diagnostic.is_object() && diagnostic.value("code", Json()) == code &&
               diagnostic.value("range", Json()) == range;
      });
    }
    if (touched || in_context) {
      chosen.push_back(ProblemOf(analysis, k));
    }
  }
  Json actions = Json::array();
  for (const Fix& fix : Fixes(analysis, chosen)) {
    // The diagnostic as publishDiagnostics sent it, which clients match it by.
    std::string diagnostic;
    AppendDiagnostic(diagnostic, analysis, encoding, call.uri(), fix.problem);
    actions.push_back(
        {{"title", fix.title},
         {"kind", "quickfix"},
         {"diagnostics", Json::array({Json::parse(diagnostic)})},
         {"isPreferred", true},
         {"edit", {{"changes", {{call.uri(), EditsJson(analysis, encoding, fix.edits)}}}}}});
  }
  return actions;
}

Json OnDocumentSymbol(Call& call) {
  const Analysis& analysis = call.analysis();
  Json symbols = Json::array();
  for (const Symbol& symbol : Symbols(analysis)) {
    symbols.push_back({{"name", symbol.name.empty() ? std::string("(empty)") : symbol.name},
                       {"detail", symbol.detail},
                       {"kind", symbol.kind == Symbol::Kind::kName ? kSymbolString : kSymbolStruct},
                       {"range", RangeJson(analysis, call.encoding(), symbol.line)},
                       {"selectionRange", RangeJson(analysis, call.encoding(), symbol.selection)}});
  }
  return symbols;
}

Json OnFormatting(Call& call) {
  return FormatReply(call, 1, call.analysis().index.chantab_lines());
}

// Only the lines the range touches change; a range that ends at the start
// of a line, as a selection of whole lines does, leaves that line.
Json OnRangeFormatting(Call& call) {
  auto [start, end] = RangeOf(call.params());
  const Analysis& analysis = call.analysis();
  std::size_t from = analysis.ToOffset(start, call.encoding());
  std::size_t to = std::max(from, analysis.ToOffset(end, call.encoding()));
  std::uint64_t first = analysis.index.ChantabLineAt(from);
  std::uint64_t last = analysis.index.ChantabLineAt(to);
  if (last > first && to == analysis.index.OffsetOf(last, 1)) {
    --last;
  }
  return FormatReply(call, first, last);
}

}  // namespace chantab::lsp
