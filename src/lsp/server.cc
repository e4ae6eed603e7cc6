#include "lsp/server.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "inspect/json.h"

#ifndef CHANTAB_VERSION
#define CHANTAB_VERSION "unknown"
#endif

namespace chantab::lsp {
namespace {

using inspect::Json;

// JSON-RPC's and LSP's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// LSP's numbers for what the server sends.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSymbolString = 15;
constexpr int kSymbolStruct = 23;
constexpr int kFullSync = 1;

Json ErrorReply(const Json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json Notification(std::string_view method, Json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::string Text(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json PositionJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

Position PositionOf(const Json& json) {
  return {json.at("line").get<std::uint64_t>(), json.at("character").get<std::uint64_t>()};
}

}  // namespace

class Server::Handlers {
 public:
  // A request's result, or nullopt for a notification.
  using Handler = std::optional<Json> (*)(Server& server, const Json& params,
                                          std::vector<Json>& sent);
  struct Method {
    std::string_view name;
    Handler handler;
  };

  static std::optional<Json> Initialize(Server& server, const Json& params, std::vector<Json>&) {
    server.encoding_ = Encoding::kUtf16;
    const Json* encodings = Find(params, {"capabilities", "general", "positionEncodings"});
    if (encodings != nullptr && encodings->is_array() &&
        std::find(encodings->begin(), encodings->end(), Json("utf-8")) != encodings->end()) {
      server.encoding_ = Encoding::kUtf8;
    }
    server.state_ = State::kRunning;
    return Json{
        {"capabilities",
         {{"positionEncoding", server.encoding_ == Encoding::kUtf8 ? "utf-8" : "utf-16"},
          {"textDocumentSync",
           {{"openClose", true}, {"change", kFullSync}, {"save", {{"includeText", false}}}}},
          {"hoverProvider", true},
          {"inlayHintProvider", true},
          {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
          {"documentSymbolProvider", true}}},
        {"serverInfo", {{"name", "chantab-inspect"}, {"version", CHANTAB_VERSION}}}};
  }

  static std::optional<Json> Initialized(Server&, const Json&, std::vector<Json>&) {
    return std::nullopt;
  }

  static std::optional<Json> Shutdown(Server& server, const Json&, std::vector<Json>&) {
    server.state_ = State::kShutDown;
    return Json(nullptr);
  }

  static std::optional<Json> Ignore(Server&, const Json&, std::vector<Json>&) {
    return std::nullopt;
  }

  static std::optional<Json> DidOpen(Server& server, const Json& params, std::vector<Json>& sent) {
    const Json& item = params.at("textDocument");
    std::string uri = item.at("uri").get<std::string>();
    Document& document = server.documents_[uri];
    document.version = VersionOf(item);
    document.analysis = std::make_unique<Analysis>(item.at("text").get<std::string>());
    sent.push_back(Publish(server, uri, document));
    return std::nullopt;
  }

  static std::optional<Json> DidChange(Server& server, const Json& params,
                                       std::vector<Json>& sent) {
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    auto found = server.documents_.find(uri);
    if (found == server.documents_.end()) {
      return std::nullopt;
    }
    Document& document = found->second;
    std::string text = document.analysis->text;
    for (const Json& change : params.at("contentChanges")) {
      if (!change.contains("range")) {
        text = change.at("text").get<std::string>();
        continue;
      }
      // A client may send a part although the server asked for the whole.
      LineIndex index(text);
      const Json& range = change.at("range");
      std::size_t start = index.ToOffset(PositionOf(range.at("start")), server.encoding_);
      std::size_t end =
          std::max(start, index.ToOffset(PositionOf(range.at("end")), server.encoding_));
      text.replace(start, end - start, change.at("text").get<std::string>());
    }
    document.version = VersionOf(params.at("textDocument"));
    document.analysis = std::make_unique<Analysis>(std::move(text));
    sent.push_back(Publish(server, uri, document));
    return std::nullopt;
  }

  static std::optional<Json> DidSave(Server& server, const Json& params, std::vector<Json>& sent) {
    if (Document* document = FindDocument(server, params)) {
      sent.push_back(
          Publish(server, params.at("textDocument").at("uri").get<std::string>(), *document));
    }
    return std::nullopt;
  }

  static std::optional<Json> DidClose(Server& server, const Json& params, std::vector<Json>& sent) {
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    if (server.documents_.erase(uri) > 0) {
      sent.push_back(Notification("textDocument/publishDiagnostics",
                                  {{"uri", uri}, {"diagnostics", Json::array()}}));
    }
    return std::nullopt;
  }

  static std::optional<Json> Hover(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = FindDocument(server, params);
    if (document == nullptr) {
      return Json(nullptr);
    }
    const Analysis& analysis = *document->analysis;
    std::size_t offset =
        analysis.index.ToOffset(PositionOf(params.at("position")), server.encoding_);
    std::uint64_t line = analysis.index.ChantabLineAt(offset);
    std::size_t column = offset - analysis.index.OffsetOf(line, 1) + 1;
    std::optional<HoverText> hover = HoverAt(analysis, line, column);
    if (!hover) {
      return Json(nullptr);
    }
    return Json{{"contents", {{"kind", "plaintext"}, {"value", hover->text}}},
                {"range", RangeJson(server, analysis, hover->span)}};
  }

  static std::optional<Json> InlayHint(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = FindDocument(server, params);
    Json hints = Json::array();
    if (document == nullptr) {
      return hints;
    }
    const Analysis& analysis = *document->analysis;
    auto [first, last] = LinesOf(server, analysis, params.at("range"));
    for (const Hint& hint : Hints(analysis, first, last)) {
      std::string_view stored = analysis.index.ChantabLine(hint.line);
      std::size_t end = stored.find_last_not_of('\r');
      std::size_t offset =
          analysis.index.OffsetOf(hint.line, end == std::string_view::npos ? 1 : end + 2);
      hints.push_back(
          {{"position", PositionJson(analysis.index.ToClient(offset, server.encoding_))},
           {"label", hint.label},
           {"paddingLeft", true}});
    }
    return hints;
  }

  static std::optional<Json> CodeAction(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = FindDocument(server, params);
    Json actions = Json::array();
    if (document == nullptr) {
      return actions;
    }
    const Analysis& analysis = *document->analysis;
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    auto [first, last] = LinesOf(server, analysis, params.at("range"));
    for (const Fix& fix : Fixes(analysis, first, last)) {
      Json edit = {{"range", RangeJson(server, analysis, fix.span)}, {"newText", fix.replacement}};
      actions.push_back({{"title", fix.title},
                         {"kind", "quickfix"},
                         {"diagnostics", {DiagnosticJson(server, analysis, fix.problem)}},
                         {"isPreferred", true},
                         {"edit", {{"changes", {{uri, {edit}}}}}}});
    }
    return actions;
  }

  static std::optional<Json> DocumentSymbol(Server& server, const Json& params,
                                            std::vector<Json>&) {
    Document* document = FindDocument(server, params);
    Json symbols = Json::array();
    if (document == nullptr) {
      return symbols;
    }
    const Analysis& analysis = *document->analysis;
    for (const Symbol& symbol : Symbols(analysis)) {
      symbols.push_back(
          {{"name", symbol.name.empty() ? std::string("(empty)") : symbol.name},
           {"detail", symbol.detail},
           {"kind", symbol.kind == Symbol::Kind::kName ? kSymbolString : kSymbolStruct},
           {"range", RangeJson(server, analysis, symbol.line)},
           {"selectionRange", RangeJson(server, analysis, symbol.selection)}});
    }
    return symbols;
  }

  static constexpr std::array<Method, 13> kMethods{{
      {"initialize", Initialize},
      {"initialized", Initialized},
      {"shutdown", Shutdown},
      {"$/cancelRequest", Ignore},  // every request is answered before the next is read
      {"$/setTrace", Ignore},
      {"textDocument/didOpen", DidOpen},
      {"textDocument/didChange", DidChange},
      {"textDocument/didSave", DidSave},
      {"textDocument/didClose", DidClose},
      {"textDocument/hover", Hover},
      {"textDocument/inlayHint", InlayHint},
      {"textDocument/codeAction", CodeAction},
      {"textDocument/documentSymbol", DocumentSymbol},
  }};

 private:
  static Json RangeJson(const Server& server, const Analysis& analysis, const Span& span) {
    std::size_t start = analysis.index.OffsetOf(span.line, span.column);
    std::size_t end =
        std::max(start, analysis.index.OffsetOf(span.line, span.column + span.length));
    return {{"start", PositionJson(analysis.index.ToClient(start, server.encoding_))},
            {"end", PositionJson(analysis.index.ToClient(end, server.encoding_))}};
  }

  static Json DiagnosticJson(const Server& server, const Analysis& analysis,
                             const Problem& problem) {
    return {
        {"range", RangeJson(server, analysis, problem.span)},
        {"severity", problem.severity == inspect::Diagnostic::Severity::kError ? kSeverityError
                                                                               : kSeverityWarning},
        {"code", problem.code},
        {"source", "chantab"},
        {"message", problem.message}};
  }

  static Json Publish(const Server& server, const std::string& uri, const Document& document) {
    Json diagnostics = Json::array();
    for (const Problem& problem : Problems(*document.analysis)) {
      diagnostics.push_back(DiagnosticJson(server, *document.analysis, problem));
    }
    Json params = {{"uri", uri}};
    if (document.version) {
      params["version"] = *document.version;
    }
    params["diagnostics"] = std::move(diagnostics);
    return Notification("textDocument/publishDiagnostics", std::move(params));
  }

  static Document* FindDocument(Server& server, const Json& params) {
    auto found = server.documents_.find(params.at("textDocument").at("uri").get<std::string>());
    return found == server.documents_.end() ? nullptr : &found->second;
  }

  static std::pair<std::uint64_t, std::uint64_t> LinesOf(const Server& server,
                                                         const Analysis& analysis,
                                                         const Json& range) {
    std::size_t start = analysis.index.ToOffset(PositionOf(range.at("start")), server.encoding_);
    std::size_t end = analysis.index.ToOffset(PositionOf(range.at("end")), server.encoding_);
    return {analysis.index.ChantabLineAt(start),
            analysis.index.ChantabLineAt(std::max(start, end))};
  }

  // Version of a document's item, when it has one.
  static std::optional<std::int64_t> VersionOf(const Json& item) {
    auto found = item.find("version");
    return found != item.end() && found->is_number_integer()
               ? std::optional<std::int64_t>(found->get<std::int64_t>())
               : std::nullopt;
  }

  // params[path...], or null where a member is missing.
  static const Json* Find(const Json& json, std::initializer_list<std::string_view> path) {
    const Json* at = &json;
    for (std::string_view key : path) {
      if (!at->is_object()) {
        return nullptr;
      }
      auto found = at->find(key);
      if (found == at->end()) {
        return nullptr;
      }
      at = &*found;
    }
    return at;
  }
};

std::vector<std::string> Server::Take(std::string_view body) {
  std::vector<Json> sent;
  Json id = nullptr;
  try {
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      return {Text(ErrorReply(nullptr, kParseError, "the message is no JSON text"))};
    }
    bool request = message.is_object() && message.contains("id");
    if (request) {
      id = message["id"];
      if (!id.is_number_integer() && !id.is_string()) {
        return {Text(ErrorReply(nullptr, kInvalidRequest, "a request id is a number or a string"))};
      }
    }
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
      if (message.is_object() && request &&
          (message.contains("result") || message.contains("error"))) {
        return {};  // a reply; the server asks nothing
      }
      return {Text(ErrorReply(id, kInvalidRequest, "the message is no request or notification"))};
    }
    std::string method = message["method"].get<std::string>();
    Json params = message.contains("params") ? message["params"] : Json::object();
    if (method == "exit") {
      exit_status_ = state_ == State::kShutDown ? 0 : 1;
      return {};
    }
    auto refuse = [&](int code, const std::string& text) -> std::vector<std::string> {
      return request ? std::vector<std::string>{Text(ErrorReply(id, code, text))}
                     : std::vector<std::string>{};
    };
    if (state_ == State::kNew && method != "initialize") {
      return refuse(kServerNotInitialized, "the server is not initialized yet");
    }
    if (state_ != State::kNew && method == "initialize") {
      return refuse(kInvalidRequest, "the server is initialized already");
    }
    if (state_ == State::kShutDown) {
      return refuse(kInvalidRequest, "the server is shut down: only exit is left");
    }
    const auto* found = std::find_if(Handlers::kMethods.begin(), Handlers::kMethods.end(),
                                     [&](const Handlers::Method& m) { return m.name == method; });
    if (found == Handlers::kMethods.end()) {
      return refuse(kMethodNotFound, "no method " + method);
    }
    std::optional<Json> result;
    try {
      result = found->handler(*this, params, sent);
    } catch (const Json::exception& failure) {
      sent.clear();
      std::vector<std::string> texts =
          refuse(kInvalidParams, std::string("bad params: ") + failure.what());
      return texts;
    }
    std::vector<std::string> texts;
    if (request) {
      texts.push_back(
          Text({{"jsonrpc", "2.0"}, {"id", id}, {"result", result ? *result : Json(nullptr)}}));
    }
    for (const Json& message_sent : sent) {
      texts.push_back(Text(message_sent));
    }
    return texts;
  } catch (const std::exception& failure) {
    try {
      return {Text(ErrorReply(id, kInternalError, failure.what()))};
    } catch (...) {
      return {};
    }
  }
}

}  // namespace chantab::lsp
