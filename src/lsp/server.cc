#include "lsp/server.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

#include "analysis/json.h"
#include "lsp/params.h"
#include "lsp/server_editor.h"

#ifndef CHANTAB_VERSION
#define CHANTAB_VERSION "unknown"
#endif

namespace chantab::lsp {
namespace {

using analysis::Json;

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
constexpr int kIncrementalSync = 2;
constexpr int kMessageWarning = 2;

Json ErrorReply(const Json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json Notification(std::string_view method, Json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::string Text(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// `body` with every lone UTF-16 surrogate escape (\ud83d without its other
// half) made U+FFFD, which the JSON reader takes.
std::string WithoutLoneSurrogates(std::string_view body) {
  auto hex = [&](std::size_t at) -> int {
    if (at + 6 > body.size() || body[at] != '\\' || body[at + 1] != 'u') {
      return -1;
    }
    int value = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
      char c = body[k];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) {
        return -1;
      }
      value = value * 16 + digit;
    }
    return value;
  };
  std::string fixed;
  fixed.reserve(body.size());
  bool in_string = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (!in_string || c != '\\') {
      in_string = in_string != (c == '"');
      fixed += c;
      continue;
    }
    int unit = hex(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      int low = hex(i + 6);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        fixed.append(body.substr(i, 12));
        i += 11;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      fixed += "\\ufffd";
      i += 5;
      continue;
    }
    // Any other escape: the backslash and the character after it.
    fixed += c;
    if (i + 1 < body.size()) {
      fixed += body[++i];
    }
  }
  return fixed;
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

  static std::optional<Json> Initialize(Server& server, const Json& params,
                                        std::vector<Json>& sent) {
    Need(params, "params", {}, Type::kObject);
    server.encoding_ = Encoding::kUtf16;
    const Json* encodings = Find(params, {"capabilities", "general", "positionEncodings"});
    if (encodings != nullptr && encodings->is_array() &&
        std::find(encodings->begin(), encodings->end(), Json("utf-8")) != encodings->end()) {
      server.encoding_ = Encoding::kUtf8;
    }
    if (const Json* options = Find(params, {"initializationOptions"})) {
      TakeSettings(server, *options, sent);
    }
    const Json* process = Find(params, {"processId"});
    if (process != nullptr && process->is_number_unsigned() && *process != 0) {
      server.client_process_ = process->get<std::uint64_t>();
    }
    server.state_ = State::kRunning;
    Json reply{
        {"capabilities",
         {{"positionEncoding", server.encoding_ == Encoding::kUtf8 ? "utf-8" : "utf-16"},
          {"textDocumentSync",
           {{"openClose", true}, {"change", kIncrementalSync}, {"save", {{"includeText", false}}}}},
          {"hoverProvider", true},
          {"inlayHintProvider", true},
          {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
          {"documentSymbolProvider", true},
          {"documentFormattingProvider", true},
          {"documentRangeFormattingProvider", true}}},
        {"serverInfo", {{"name", "chantab-inspect"}, {"version", CHANTAB_VERSION}}}};
    EditorHandlers::AddCapabilities(reply["capabilities"]);
    return reply;
  }

  static std::optional<Json> Initialized(Server&, const Json&, std::vector<Json>&) {
    return std::nullopt;
  }

  // The settings as a whole, or within "chantab", as clients send them.
  static std::optional<Json> DidChangeConfiguration(Server& server, const Json& params,
                                                    std::vector<Json>& sent) {
    const Json& settings = Need(params, "params", {"settings"}, Type::kObject);
    const Json* own = Find(settings, {"chantab"});
    TakeSettings(server, own != nullptr ? *own : settings, sent);
    return std::nullopt;
  }

  static std::optional<Json> Shutdown(Server& server, const Json&, std::vector<Json>&) {
    server.state_ = State::kShutDown;
    return Json(nullptr);
  }

  static std::optional<Json> Ignore(Server&, const Json&, std::vector<Json>&) {
    return std::nullopt;
  }

  static std::optional<Json> DidOpen(Server& server, const Json& params, std::vector<Json>&) {
    const Json& item = Need(params, "params", {"textDocument"}, Type::kObject);
    std::string uri = NeedString(item, "params.textDocument", {"uri"});
    std::string text = NeedString(item, "params.textDocument", {"text"});
    Document& document = server.documents_[uri];
    document.analysis.reset();
    document.version = VersionOf(item);
    document.text = std::move(text);
    document.form = server.ReadForm(uri).value_or(FileForm{});
    document.changed = true;
    return std::nullopt;
  }

  static std::optional<Json> DidChange(Server& server, const Json& params, std::vector<Json>&) {
    std::string uri = NeedString(params, "params", {"textDocument", "uri"});
    const Json& changes = Need(params, "params", {"contentChanges"}, Type::kArray);
    auto found = server.documents_.find(uri);
    if (found == server.documents_.end()) {
      return std::nullopt;
    }
    // Checked whole before any is applied: a bad change leaves the text as it was.
    for (std::size_t k = 0; k < changes.size(); ++k) {
      std::string name = "params.contentChanges[" + std::to_string(k) + "]";
      NeedString(changes[k], name, {"text"});
      if (changes[k].contains("range")) {
        PositionOf(Need(changes[k], name, {"range", "start"}, Type::kObject),
                   name + ".range.start");
        PositionOf(Need(changes[k], name, {"range", "end"}, Type::kObject), name + ".range.end");
      }
    }
    Document& document = found->second;
    document.analysis.reset();
    std::string& text = document.text;
    for (const Json& change : changes) {
      const std::string& replacement = change["text"].get_ref<const std::string&>();
      if (!change.contains("range")) {
        text = replacement;
        continue;
      }
      LineIndex index(text);
      const Json& range = change["range"];
      std::size_t start = index.ToOffset(PositionOf(range["start"], ""), server.encoding_);
      std::size_t end =
          std::max(start, index.ToOffset(PositionOf(range["end"], ""), server.encoding_));
      text.replace(start, end - start, replacement);
    }
    document.version = VersionOf(params["textDocument"]);
    document.changed = true;
    return std::nullopt;
  }

  static std::optional<Json> DidSave(Server& server, const Json& params, std::vector<Json>&) {
    std::string uri = NeedString(params, "params", {"textDocument", "uri"});
    auto found = server.documents_.find(uri);
    if (found != server.documents_.end()) {
      Document& document = found->second;
      // The file as saved may be in another form now; one that cannot be
      // read keeps the form known.
      if (std::optional<FileForm> form = server.ReadForm(uri); form && *form != document.form) {
        document.analysis.reset();
        document.form = *form;
      }
      document.changed = true;
    }
    return std::nullopt;
  }

  static std::optional<Json> DidClose(Server& server, const Json& params, std::vector<Json>& sent) {
    std::string uri = NeedString(params, "params", {"textDocument", "uri"});
    if (server.documents_.erase(uri) > 0) {
      sent.push_back(Notification("textDocument/publishDiagnostics",
                                  {{"uri", uri}, {"diagnostics", Json::array()}}));
    }
    return std::nullopt;
  }

  static std::optional<Json> Hover(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    // The position is checked even where the document is not open.
    PositionOf(Need(params, "params", {"position"}, Type::kObject), "params.position");
    if (document == nullptr) {
      return Json(nullptr);
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    auto [line, column] = PlaceOf(analysis, server.encoding_, params);
    std::optional<HoverText> hover = HoverAt(analysis, line, column);
    if (!hover) {
      return Json(nullptr);
    }
    return Json{{"contents", {{"kind", "plaintext"}, {"value", hover->text}}},
                {"range", RangeJson(analysis, server.encoding_, hover->span)}};
  }

  static std::optional<Json> InlayHint(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    auto [start, end] = RangeOf(params);
    Json hints = Json::array();
    if (document == nullptr) {
      return hints;
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    std::uint64_t first = analysis.index.ChantabLineAt(analysis.ToOffset(start, server.encoding_));
    std::uint64_t last = analysis.index.ChantabLineAt(std::max(
        analysis.ToOffset(start, server.encoding_), analysis.ToOffset(end, server.encoding_)));
    CarriedFrom carried(analysis);
    for (const Hint& hint : Hints(analysis, first, last)) {
      std::string_view stored = analysis.index.ChantabLine(hint.line);
      std::size_t line_end = stored.find_last_not_of('\r');
      std::size_t offset =
          analysis.index.OffsetOf(hint.line, line_end == std::string_view::npos ? 1 : line_end + 2);
      hints.push_back({{"position", PositionJson(analysis.ToClient(offset, server.encoding_))},
                       {"label", EditorHandlers::HintLabel(server, analysis, carried, hint,
                                                           params["textDocument"]["uri"])},
                       {"paddingLeft", true}});
    }
    return hints;
  }

  // The fixes of the problems that the range asked touches, and of those
  // the client names in the context.
  static std::optional<Json> CodeAction(Server& server, const Json& params, std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    auto [start, end] = RangeOf(params);
    Json actions = Json::array();
    if (document == nullptr) {
      return actions;
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    std::string uri = params["textDocument"]["uri"].get<std::string>();
    std::size_t from = analysis.ToOffset(start, server.encoding_);
    std::size_t to = std::max(from, analysis.ToOffset(end, server.encoding_));
    const Json* named = Find(params, {"context", "diagnostics"});
    std::vector<Problem> chosen;
    for (const Problem& problem : Problems(analysis)) {
      auto [problem_start, problem_end] = OffsetsOf(analysis, problem.span);
      bool touched = problem_start <= to && from <= problem_end;
      bool in_context = false;
      if (named != nullptr && named->is_array() && !touched) {
        Json range = RangeJson(analysis, server.encoding_, problem.span);
        in_context = std::any_of(named->begin(), named->end(), [&](const Json& diagnostic) {
          return diagnostic.is_object() && diagnostic.value("code", Json()) == problem.code &&
                 diagnostic.value("range", Json()) == range;
        });
      }
      if (touched || in_context) {
        chosen.push_back(problem);
      }
    }
    for (const Fix& fix : Fixes(analysis, chosen)) {
      actions.push_back(
          {{"title", fix.title},
           {"kind", "quickfix"},
           {"diagnostics", {DiagnosticJson(server, analysis, uri, fix.problem)}},
           {"isPreferred", true},
           {"edit", {{"changes", {{uri, EditsJson(analysis, server.encoding_, fix.edits)}}}}}});
    }
    return actions;
  }

  static std::optional<Json> DocumentSymbol(Server& server, const Json& params,
                                            std::vector<Json>&) {
    Document* document = server.DocumentOf(params);
    Json symbols = Json::array();
    if (document == nullptr) {
      return symbols;
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    for (const Symbol& symbol : Symbols(analysis)) {
      symbols.push_back(
          {{"name", symbol.name.empty() ? std::string("(empty)") : symbol.name},
           {"detail", symbol.detail},
           {"kind", symbol.kind == Symbol::Kind::kName ? kSymbolString : kSymbolStruct},
           {"range", RangeJson(analysis, server.encoding_, symbol.line)},
           {"selectionRange", RangeJson(analysis, server.encoding_, symbol.selection)}});
    }
    return symbols;
  }

  static std::optional<Json> Formatting(Server& server, const Json& params,
                                        std::vector<Json>& sent) {
    Document* document = server.DocumentOf(params);
    if (document == nullptr) {
      return Json(nullptr);
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    return FormatReply(server, analysis, 1, analysis.index.chantab_lines(), sent);
  }

  // Only the lines the range touches change; a range that ends at the start
  // of a line, as a selection of whole lines does, leaves that line.
  static std::optional<Json> RangeFormatting(Server& server, const Json& params,
                                             std::vector<Json>& sent) {
    Document* document = server.DocumentOf(params);
    auto [start, end] = RangeOf(params);
    if (document == nullptr) {
      return Json(nullptr);
    }
    const Analysis& analysis = server.AnalysisOf(*document);
    std::size_t from = analysis.ToOffset(start, server.encoding_);
    std::size_t to = std::max(from, analysis.ToOffset(end, server.encoding_));
    std::uint64_t first = analysis.index.ChantabLineAt(from);
    std::uint64_t last = analysis.index.ChantabLineAt(to);
    if (last > first && to == analysis.index.OffsetOf(last, 1)) {
      --last;
    }
    return FormatReply(server, analysis, first, last, sent);
  }

  static constexpr std::array<Method, 16> kMethods{{
      {"initialize", Initialize},
      {"initialized", Initialized},
      {"shutdown", Shutdown},
      {"$/cancelRequest", Ignore},  // every request is answered before the next is read
      {"$/setTrace", Ignore},
      {"workspace/didChangeConfiguration", DidChangeConfiguration},
      {"textDocument/didOpen", DidOpen},
      {"textDocument/didChange", DidChange},
      {"textDocument/didSave", DidSave},
      {"textDocument/didClose", DidClose},
      {"textDocument/hover", Hover},
      {"textDocument/inlayHint", InlayHint},
      {"textDocument/codeAction", CodeAction},
      {"textDocument/documentSymbol", DocumentSymbol},
      {"textDocument/formatting", Formatting},
      {"textDocument/rangeFormatting", RangeFormatting},
  }};

  // Written straight as text: a document may have a hundred thousand
  // problems, and a JSON tree of them costs several times their analysis.
  static std::string PublishText(Server& server, const std::string& uri, Document& document) {
    const Analysis& analysis = server.AnalysisOf(document);
    std::string text =
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
    analysis::AppendJsonString(text, uri);
    if (document.version) {
      text += ",\"version\":" + std::to_string(*document.version);
    }
    text += ",\"diagnostics\":[";
    std::vector<Problem> problems = Problems(analysis);
    text.reserve(text.size() + problems.size() * 200);
    bool first = true;
    for (const Problem& problem : problems) {
      auto [start, end] = OffsetsOf(analysis, problem.span);
      Position from = analysis.ToClient(start, server.encoding_);
      Position to = analysis.ToClient(end, server.encoding_);
      text += first ? "" : ",";
      first = false;
      text += R"({"range":{"start":{"line":)" + std::to_string(from.line) + R"(,"character":)" +
              std::to_string(from.character) + R"(},"end":{"line":)" + std::to_string(to.line) +
              R"(,"character":)" + std::to_string(to.character) + R"(}},"severity":)" +
              std::to_string(problem.severity == analysis::Diagnostic::Severity::kError
                                 ? kSeverityError
                                 : kSeverityWarning) +
              R"(,"code":)";
      analysis::AppendJsonString(text, problem.code);
      text += R"(,"source":"chantab","message":)";
      analysis::AppendJsonString(text, problem.message);
      if (problem.related) {
        text += R"(,"relatedInformation":)";
        text += Text(RelatedJson(server, analysis, uri, problem));
      }
      text += '}';
    }
    text += "]}}";
    return text;
  }

 private:
  // Takes the settings the client gives (the channel plan: {"plan": "eu"},
  // null or "" for none); an unknown plan is none, with a message to show.
  // Every document is analysed anew when the plan changes.
  static void TakeSettings(Server& server, const Json& settings, std::vector<Json>& sent) {
    if (!settings.is_object() || !settings.contains("plan")) {
      return;
    }
    const Json& plan = settings["plan"];
    const analysis::ChannelPlan* chosen = nullptr;
    std::string refused;  // what is wrong with the setting
    if (plan.is_string() && !plan.get_ref<const std::string&>().empty()) {
      chosen = analysis::FindPlan(plan.get_ref<const std::string&>());
      if (chosen == nullptr) {
        refused = "no channel plan is called \"" + plan.get_ref<const std::string&>() + "\"";
      }
    } else if (!plan.is_null() && !plan.is_string()) {
      refused = "the setting \"plan\" takes a plan's name";
    }
    if (!refused.empty()) {
      sent.push_back(Notification(
          "window/showMessage",
          {{"type", kMessageWarning},
           {"message", "chantab: " + refused + "; the plans: " + analysis::PlanNames()}}));
    }
    if (chosen == server.options_.plan) {
      return;
    }
    server.options_.plan = chosen;
    for (auto& [uri, document] : server.documents_) {
      document.analysis.reset();
      document.changed = true;
    }
  }

  static Json RelatedJson(const Server& server, const Analysis& analysis, const std::string& uri,
                          const Problem& problem) {
    Json related = Json::array();
    if (problem.related) {
      related.push_back(
          {{"location",
            {{"uri", uri},
             {"range", RangeJson(analysis, server.encoding_, problem.related->span)}}},
           {"message", problem.related->message}});
    }
    return related;
  }

  static Json DiagnosticJson(const Server& server, const Analysis& analysis, const std::string& uri,
                             const Problem& problem) {
    Json diagnostic = {
        {"range", RangeJson(analysis, server.encoding_, problem.span)},
        {"severity", problem.severity == analysis::Diagnostic::Severity::kError ? kSeverityError
                                                                                : kSeverityWarning},
        {"code", problem.code},
        {"source", "chantab"},
        {"message", problem.message}};
    if (problem.related) {
      diagnostic["relatedInformation"] = RelatedJson(server, analysis, uri, problem);
    }
    return diagnostic;
  }

  // The edits of lines first to last; when format leaves the document as it
  // is, none, and a message that says so.
  static Json FormatReply(const Server& server, const Analysis& analysis, std::uint64_t first,
                          std::uint64_t last, std::vector<Json>& sent) {
    bool refused = false;
    Json edits =
        EditsJson(analysis, server.encoding_, FormatEdits(analysis, first, last, &refused));
    if (refused) {
      sent.push_back(Notification(
          "window/showMessage",
          {{"type", kMessageWarning},
           {"message",
            "chantab: format left the document as it is: chantab would compile the new layout "
            "differently (a fault of format: please report it)"}}));
    }
    return edits;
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

Server::Document* Server::DocumentOf(const Json& params) {
  auto found = documents_.find(NeedString(params, "params", {"textDocument", "uri"}));
  return found == documents_.end() ? nullptr : &found->second;
}

const Analysis& Server::AnalysisOf(Document& document) {
  if (!document.analysis) {
    document.analysis = std::make_unique<Analysis>(document.text, document.form, options_);
  }
  return *document.analysis;
}

std::vector<std::string> Server::Publish() {
  std::vector<std::string> texts;
  for (auto& [uri, document] : documents_) {
    if (document.changed) {
      document.changed = false;
      texts.push_back(Handlers::PublishText(*this, uri, document));
    }
  }
  return texts;
}

std::optional<FileForm> Server::ReadForm(std::string_view uri) {
  std::optional<std::string> path = PathOfUri(uri);
  if (files_ == nullptr || !path) {
    return std::nullopt;
  }
  platform::OsError error;
  std::unique_ptr<platform::InputFile> file = files_->OpenRegularForReading(*path, &error);
  if (!file) {
    return std::nullopt;
  }
  FormScan scan;
  std::string buffer(std::size_t{64} * 1024, '\0');
  for (;;) {
    std::size_t count = 0;
    if (!file->Read(buffer.data(), buffer.size(), &count, &error)) {
      return std::nullopt;
    }
    if (count == 0) {
      break;
    }
    scan.Add(std::string_view(buffer.data(), count));
  }
  file->Close(&error);
  return scan.form();
}

std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), uri.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
      })) {
    return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") {
    return std::nullopt;  // another machine's file
  }
  std::string path;
  for (std::size_t i = slash; i < uri.size(); ++i) {
    if (uri[i] == '?' || uri[i] == '#') {
      break;
    }
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    auto digit = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    int high = i + 2 < uri.size() ? digit(uri[i + 1]) : -1;
    int low = i + 2 < uri.size() ? digit(uri[i + 2]) : -1;
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
      return std::nullopt;
    }
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (path.size() >= 3 && path[2] == ':' && std::isalpha(static_cast<unsigned char>(path[1]))) {
    path.erase(0, 1);
  }
  return path;
}

std::vector<std::string> Server::Take(std::string_view body) {
  std::vector<Json> sent;
  Json id = nullptr;
  try {
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded() && body.find("\\u") != std::string_view::npos) {
      message = Json::parse(WithoutLoneSurrogates(body), nullptr, false);
    }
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
    auto refuse = [&](int code, const std::string& text) -> std::vector<std::string> {
      return request ? std::vector<std::string>{Text(ErrorReply(id, code, text))}
                     : std::vector<std::string>{};
    };
    if (message.value("jsonrpc", Json()) != "2.0") {
      return refuse(kInvalidRequest, "a message needs \"jsonrpc\": \"2.0\"");
    }
    std::string method = message["method"].get<std::string>();
    Json params = message.contains("params") ? message["params"] : Json::object();
    if (method == "exit") {
      exit_status_ = state_ == State::kShutDown ? 0 : 1;
      return {};
    }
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
    Handlers::Handler handler =
        found != Handlers::kMethods.end() ? found->handler : EditorHandlers::Find(method);
    if (handler == nullptr) {
      return refuse(kMethodNotFound, "no method " + method);
    }
    std::optional<Json> result;
    try {
      result = handler(*this, params, sent);
    } catch (const BadParams& failure) {
      return refuse(kInvalidParams, failure.what());
    } catch (const Json::exception&) {
      return refuse(kInvalidParams, "the params are not as " + method + " takes them");
    }
    // A client that sent its last change with shutdown right behind it gets
    // the diagnostics that waited for a quiet input before the reply.
    std::vector<std::string> texts = method == "shutdown" ? Publish() : std::vector<std::string>{};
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
