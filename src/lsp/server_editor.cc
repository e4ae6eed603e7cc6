// The protocol of the editor features beyond checking: semantic tokens,
// definition, code lens, folding, document highlight and completion, over
// the functions of semantic_tokens.h and navigation.h.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis/json.h"
#include "lsp/handlers.h"
#include "lsp/navigation.h"
#include "lsp/params.h"
#include "lsp/semantic_tokens.h"

namespace chantab::lsp {
namespace {

using analysis::Json;

// LSP's numbers.
constexpr int kHighlightRead = 2;
constexpr int kHighlightWrite = 3;
// LSP's completion kinds run from 1, with 12 for Value and 14 for Keyword. OnCompletion picks
// between these two by is_value.
constexpr int kCompletionValue = 12;
constexpr int kCompletionKeyword = 14;

// The whole of the tokens, kept for the next delta under a new id.
Json FullTokens(Call& call) {
  Document& document = call.document();
  // The document keeps exactly what the client is sent, since the client applies the next delta to
  // it. The tokens and their id must change together.
  document.semantic_tokens = SemanticTokens(call.analysis(), call.encoding());
  // The counter belongs to the session, so two documents never share an id, and one made here is
  // never empty.
  document.semantic_tokens_id = std::to_string(++call.session().semantic_tokens_count);
  return {{"resultId", document.semantic_tokens_id}, {"data", Json(document.semantic_tokens)}};
}

}  // namespace

Json OnSemanticTokensFull(Call& call) {
  return FullTokens(call);
}

// One edit from the tokens last sent, when the client names them.
Json OnSemanticTokensDelta(Call& call) {
  Document& document = call.document();
  const std::string& previous = call.params().at("previousResultId").get_ref<const std::string&>();
  // The empty check matters where no tokens were sent yet: an empty id from the client could equal
  // an empty stored one, and the delta would start from tokens the client does not have.
  if (previous != document.semantic_tokens_id || previous.empty()) {
    return FullTokens(call);
  }
  // The new tokens go into a local first, because TokensDelta still needs the old ones. They
  // replace the stored ones only after the edit is made.
  std::vector<std::uint32_t> data = SemanticTokens(call.analysis(), call.encoding());
  TokensEdit edit = TokensDelta(document.semantic_tokens, data);
  document.semantic_tokens = std::move(data);
  document.semantic_tokens_id = std::to_string(++call.session().semantic_tokens_count);
  Json edits = Json::array();
  // With nothing deleted and nothing added the list stays empty, but the reply still carries a new
  // id, which the client must name next time.
  if (edit.delete_count > 0 || !edit.data.empty()) {
    edits.push_back(
        {{"start", edit.start}, {"deleteCount", edit.delete_count}, {"data", Json(edit.data)}});
  }
  return {{"resultId", document.semantic_tokens_id}, {"edits", edits}};
}

Json OnSemanticTokensRange(Call& call) {
  // Whole lines are taken, so the columns are not used, and an end before the start counts as the
  // start's line. Nothing is stored: a range reply leaves the base of the next delta alone.
  auto [start, end] = RangeOf(call.params());
  return {{"data", Json(SemanticTokens(call.analysis(), call.encoding(), start.line,
                                       std::max(start.line, end.line)))}};
}

Json OnDefinition(Call& call) {
  const Analysis& analysis = call.analysis();
  auto [line, column] = PlaceOf(analysis, call.encoding(), call.params());
  Json locations = Json::array();
  for (const Span& span : Definitions(analysis, line, column)) {
    locations.push_back(
        {{"uri", call.uri()}, {"range", RangeJson(analysis, call.encoding(), span)}});
  }
  return locations.empty() ? Json(nullptr) : locations;
}

Json OnCodeLens(Call& call) {
  const Analysis& analysis = call.analysis();
  Json lenses = Json::array();
  for (const Lens& lens : Lenses(analysis)) {
    // No command to run: editors show a lens whose command is empty as text.
    lenses.push_back({{"range", RangeJson(analysis, call.encoding(), {lens.line, 1, 0})},
                      {"command", {{"title", lens.title}, {"command", ""}}}});
  }
  return lenses;
}

Json OnFoldingRange(Call& call) {
  const Analysis& analysis = call.analysis();
  Json folds = Json::array();
  for (const Fold& fold : Folds(analysis)) {
    std::size_t first = analysis.index.OffsetOf(fold.first, 1);
    std::string_view last_line = analysis.index.ChantabLine(fold.last);
    // A trailing CR is cut off, as LSP counts it as part of a line end. For "ab\r" the last other
    // character is at 1, giving length 2; for an empty line npos + 1 wraps to 0.
    std::size_t last = analysis.index.OffsetOf(fold.last, 1) +
                       last_line.substr(0, last_line.find_last_not_of('\r') + 1).size();
    folds.push_back({{"startLine", analysis.ToClient(first, call.encoding()).line},
                     {"endLine", analysis.ToClient(last, call.encoding()).line},
                     {"kind", "region"}});
  }
  return folds;
}

Json OnDocumentHighlight(Call& call) {
  const Analysis& analysis = call.analysis();
  auto [line, column] = PlaceOf(analysis, call.encoding(), call.params());
  Json highlights = Json::array();
  for (const Highlight& highlight : Highlights(analysis, line, column)) {
    highlights.push_back({{"range", RangeJson(analysis, call.encoding(), highlight.span)},
                          {"kind", highlight.written ? kHighlightWrite : kHighlightRead}});
  }
  return highlights;
}

Json OnCompletion(Call& call) {
  const Analysis& analysis = call.analysis();
  auto [line, column] = PlaceOf(analysis, call.encoding(), call.params());
  Json items = Json::array();
  for (const Completion& completion : Completions(analysis, line, column)) {
    // The item names its own range to replace, so the client need not guess where the typed word
    // starts.
    items.push_back({{"label", completion.label},
                     {"kind", completion.is_value ? kCompletionValue : kCompletionKeyword},
                     {"detail", completion.detail},
                     {"textEdit",
                      {{"range", RangeJson(analysis, call.encoding(), completion.replace)},
                       {"newText", completion.insert}}}});
  }
  return {{"isIncomplete", false}, {"items", items}};
}

}  // namespace chantab::lsp
