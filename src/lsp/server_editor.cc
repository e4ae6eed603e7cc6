// The protocol of the server's editor features beyond checking: semantic
// tokens, definition, code lens, folding, document highlight and
// completion, over the functions of semantic_tokens.h and navigation.h.
#include "lsp/server_editor.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "analysis/json.h"
#include "lsp/navigation.h"
#include "lsp/params.h"
#include "lsp/semantic_tokens.h"

namespace chantab::lsp {
namespace {

using analysis::Json;

// LSP's numbers.
constexpr int kHighlightRead = 2;
constexpr int kHighlightWrite = 3;
constexpr int kCompletionValue = 12;
constexpr int kCompletionKeyword = 14;

Json TokensJson(const std::vector<std::uint32_t>& data) {
  return Json(data);
}

}  // namespace

struct Server::EditorHandlers::Methods {
  static Json FullTokens(Server& server, Document& document) {
    document.semantic_tokens = SemanticTokens(server.AnalysisOf(document), server.encoding_);
    document.semantic_tokens_id = std::to_string(++server.semantic_tokens_count_);
    return {{"resultId", document.semantic_tokens_id},
            {"data", TokensJson(document.semantic_tokens)}};
  }

  static std::optional<Json> TokensFull(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    return document == nullptr ? Json(nullptr) : FullTokens(server, *document);
  }

  // One edit from the tokens last sent, when the client names them.
  static std::optional<Json> TokensDelta(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    if (document == nullptr) {
      return Json(nullptr);
    }
    const std::string& previous = params.at("previousResultId").get_ref<const std::string&>();
    if (previous != document->semantic_tokens_id || previous.empty()) {
      return FullTokens(server, *document);
    }
    std::vector<std::uint32_t> data =
        SemanticTokens(server.AnalysisOf(*document), server.encoding_);
    lsp::TokensEdit edit = lsp::TokensDelta(document->semantic_tokens, data);
    document->semantic_tokens = std::move(data);
    document->semantic_tokens_id = std::to_string(++server.semantic_tokens_count_);
    Json edits = Json::array();
    if (edit.delete_count > 0 || !edit.data.empty()) {
      edits.push_back({{"start", edit.start},
                       {"deleteCount", edit.delete_count},
                       {"data", TokensJson(edit.data)}});
    }
    return Json{{"resultId", document->semantic_tokens_id}, {"edits", edits}};
  }

  static std::optional<Json> TokensRange(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    auto [start, end] = RangeOf(params);
    if (document == nullptr) {
      return Json(nullptr);
    }
    return Json{{"data", TokensJson(SemanticTokens(server.AnalysisOf(*document), server.encoding_,
                                                   start.line, std::max(start.line, end.line)))}};
  }

  static std::optional<Json> Definition(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    if (document == nullptr) {
      return Json(nullptr);
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    auto [line, column] = PlaceOf(analysis, server.encoding_, params);
    Json locations = Json::array();
    for (const Span& span : Definitions(analysis, line, column)) {
      locations.push_back({{"uri", params["textDocument"]["uri"]},
                           {"range", RangeJson(analysis, server.encoding_, span)}});
    }
    return locations.empty() ? Json(nullptr) : locations;
  }

  static std::optional<Json> CodeLens(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    Json lenses = Json::array();
    if (document == nullptr) {
      return lenses;
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    for (const Lens& lens : Lenses(analysis)) {
      // No command to run: editors show a lens whose command is empty as text.
      lenses.push_back({{"range", RangeJson(analysis, server.encoding_, {lens.line, 1, 0})},
                        {"command", {{"title", lens.title}, {"command", ""}}}});
    }
    return lenses;
  }

  static std::optional<Json> FoldingRange(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    Json folds = Json::array();
    if (document == nullptr) {
      return folds;
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    for (const Fold& fold : Folds(analysis)) {
      std::size_t first = analysis.index.OffsetOf(fold.first, 1);
      std::string_view last_line = analysis.index.ChantabLine(fold.last);
      std::size_t last = analysis.index.OffsetOf(fold.last, 1) +
                         last_line.substr(0, last_line.find_last_not_of('\r') + 1).size();
      folds.push_back({{"startLine", analysis.ToClient(first, server.encoding_).line},
                       {"endLine", analysis.ToClient(last, server.encoding_).line},
                       {"kind", "region"}});
    }
    return folds;
  }

  static std::optional<Json> DocumentHighlight(Server& server, const Json& params,
                                               std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    Json highlights = Json::array();
    if (document == nullptr) {
      return highlights;
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    auto [line, column] = PlaceOf(analysis, server.encoding_, params);
    for (const Highlight& highlight : Highlights(analysis, line, column)) {
      highlights.push_back({{"range", RangeJson(analysis, server.encoding_, highlight.span)},
                            {"kind", highlight.written ? kHighlightWrite : kHighlightRead}});
    }
    return highlights;
  }

  static std::optional<Json> Completion(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    Json items = Json::array();
    if (document == nullptr) {
      return items;
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    auto [line, column] = PlaceOf(analysis, server.encoding_, params);
    for (const lsp::Completion& completion : Completions(analysis, line, column)) {
      items.push_back({{"label", completion.label},
                       {"kind", completion.is_value ? kCompletionValue : kCompletionKeyword},
                       {"detail", completion.detail},
                       {"insertText", completion.insert}});
    }
    return Json{{"isIncomplete", false}, {"items", items}};
  }
};

Server::EditorHandlers::Handler Server::EditorHandlers::Find(std::string_view method) {
  static constexpr std::array<std::pair<std::string_view, Handler>, 8> kMethods{{
      {"textDocument/semanticTokens/full", Methods::TokensFull},
      {"textDocument/semanticTokens/full/delta", Methods::TokensDelta},
      {"textDocument/semanticTokens/range", Methods::TokensRange},
      {"textDocument/definition", Methods::Definition},
      {"textDocument/codeLens", Methods::CodeLens},
      {"textDocument/foldingRange", Methods::FoldingRange},
      {"textDocument/documentHighlight", Methods::DocumentHighlight},
      {"textDocument/completion", Methods::Completion},
  }};
  const auto* found = std::find_if(kMethods.begin(), kMethods.end(),
                                   [&](const auto& entry) { return entry.first == method; });
  return found == kMethods.end() ? nullptr : found->second;
}

Json Server::EditorHandlers::HintLabel(const Server& server, const Analysis& analysis,
                                       CarriedFrom& carried, const Hint& hint, const Json& uri) {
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
      part["location"] = {{"uri", uri},
                          {"range", RangeJson(analysis, server.encoding_, *setters[k])}};
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

void Server::EditorHandlers::AddCapabilities(Json& capabilities) {
  Json types = Json::array();
  for (std::string_view type : kTokenTypes) {
    types.push_back(type);
  }
  Json modifiers = Json::array();
  for (std::string_view modifier : kTokenModifiers) {
    modifiers.push_back(modifier);
  }
  capabilities["semanticTokensProvider"] = {
      {"legend", {{"tokenTypes", types}, {"tokenModifiers", modifiers}}},
      {"range", true},
      {"full", {{"delta", true}}}};
  capabilities["definitionProvider"] = true;
  capabilities["codeLensProvider"] = {{"resolveProvider", false}};
  capabilities["foldingRangeProvider"] = true;
  capabilities["documentHighlightProvider"] = true;
  capabilities["completionProvider"] = {{"resolveProvider", false}};
}

}  // namespace chantab::lsp
