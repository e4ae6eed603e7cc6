// The protocol itself: JSON-RPC messages read and answered, the server's
// lifecycle (initialize, shutdown, exit) and settings, its capabilities, and
// the one table of the methods it takes, whose handlers are in
// server_sync.cc, server_features.cc and server_editor.cc.
#include "lsp/server.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "analysis/cable.h"
#include "analysis/json.h"
#include "lsp/diagnostics.h"
#include "lsp/handlers.h"
#include "lsp/params.h"
#include "lsp/semantic_tokens.h"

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
constexpr int kIncrementalSync = 2;
constexpr int kMessageWarning = 2;

std::string Text(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ErrorReply(const Json& id, int code, const std::string& message) {
  return Text({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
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

// The error that refuses `method` in the server's state, if any: before
// initialize only initialize is taken, initialize only once, after shutdown
// only exit, and exit in any state.
struct Refusal {
  int code;
  const char* message;
};
std::optional<Refusal> LifecycleRefusal(Session::State state, std::string_view method) {
  if (method == "exit") {
    return std::nullopt;
  }
  if (state == Session::State::kNew && method != "initialize") {
    return Refusal{kServerNotInitialized, "the server is not initialized yet"};
  }
  if (state != Session::State::kNew && method == "initialize") {
    return Refusal{kInvalidRequest, "the server is initialized already"};
  }
  if (state == Session::State::kShutDown) {
    return Refusal{kInvalidRequest, "the server is shut down: only exit is left"};
  }
  return std::nullopt;
}

// Takes the settings the client gives (the channel plan: {"plan": "eu"},
// null or "" for none); an unknown plan is none, with a message to show.
void TakeSettings(Call& call, const Json& settings) {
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
    call.ShowWarning("chantab: " + refused + "; the plans: " + analysis::PlanNames());
  }
  call.session().documents.SetPlan(chosen);
}

// What the server serves, for initialize's reply.
Json Capabilities(Encoding encoding) {
  Json types = Json::array();
  for (std::string_view type : kTokenTypes) {
    types.push_back(type);
  }
  Json modifiers = Json::array();
  for (std::string_view modifier : kTokenModifiers) {
    modifiers.push_back(modifier);
  }
  return {{"positionEncoding", encoding == Encoding::kUtf8 ? "utf-8" : "utf-16"},
          {"textDocumentSync",
           {{"openClose", true}, {"change", kIncrementalSync}, {"save", {{"includeText", false}}}}},
          {"hoverProvider", true},
          {"inlayHintProvider", true},
          {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
          {"documentSymbolProvider", true},
          {"documentFormattingProvider", true},
          {"documentRangeFormattingProvider", true},
          {"semanticTokensProvider",
           {{"legend", {{"tokenTypes", types}, {"tokenModifiers", modifiers}}},
            {"range", true},
            {"full", {{"delta", true}}}}},
          {"definitionProvider", true},
          {"codeLensProvider", {{"resolveProvider", false}}},
          {"foldingRangeProvider", true},
          {"documentHighlightProvider", true},
          {"completionProvider", {{"resolveProvider", false}}}};
}

Json OnInitialize(Call& call) {
  Need(call.params(), "params", {}, Type::kObject);
  Session& session = call.session();
  session.encoding = Encoding::kUtf16;
  const Json* encodings = Find(call.params(), {"capabilities", "general", "positionEncodings"});
  if (encodings != nullptr && encodings->is_array() &&
      std::find(encodings->begin(), encodings->end(), Json("utf-8")) != encodings->end()) {
    session.encoding = Encoding::kUtf8;
  }
  if (const Json* options = Find(call.params(), {"initializationOptions"})) {
    TakeSettings(call, *options);
  }
  const Json* process = Find(call.params(), {"processId"});
  if (process != nullptr && process->is_number_unsigned() && *process != 0) {
    session.client_process = process->get<std::uint64_t>();
  }
  session.state = Session::State::kRunning;
  return {{"capabilities", Capabilities(session.encoding)},
          {"serverInfo", {{"name", "chantab-inspect"}, {"version", CHANTAB_VERSION}}}};
}

Json OnShutdown(Call& call) {
  call.session().state = Session::State::kShutDown;
  return nullptr;
}

Json OnExit(Call& call) {
  call.session().exit_status = call.session().state == Session::State::kShutDown ? 0 : 1;
  return nullptr;
}

// The settings as a whole, or within "chantab", as clients send them.
Json OnDidChangeConfiguration(Call& call) {
  const Json& settings = Need(call.params(), "params", {"settings"}, Type::kObject);
  const Json* own = Find(settings, {"chantab"});
  TakeSettings(call, own != nullptr ? *own : settings);
  return nullptr;
}

Json Ignore(Call&) {
  return nullptr;
}

// What a request about one document answers where that document is not open.
enum class IfNotOpen { kNoDocument, kNull, kEmptyList };

struct Method {
  std::string_view name;
  Handler handler;
  IfNotOpen if_not_open = IfNotOpen::kNoDocument;
};

// Every request and notification the server takes.
constexpr auto kMethods = std::to_array<Method>({
    // Notifications.
    {"initialized", Ignore},
    {"exit", OnExit},
    {"$/cancelRequest", Ignore},  // every request is answered before the next is read
    {"$/setTrace", Ignore},
    {"workspace/didChangeConfiguration", OnDidChangeConfiguration},
    {"textDocument/didOpen", OnDidOpen},
    {"textDocument/didChange", OnDidChange},
    {"textDocument/didSave", OnDidSave},
    {"textDocument/didClose", OnDidClose},
    // Requests.
    {"initialize", OnInitialize},
    {"shutdown", OnShutdown},
    // Requests about one document.
    {"textDocument/hover", OnHover, IfNotOpen::kNull},
    {"textDocument/inlayHint", OnInlayHint, IfNotOpen::kEmptyList},
    {"textDocument/codeAction", OnCodeAction, IfNotOpen::kEmptyList},
    {"textDocument/documentSymbol", OnDocumentSymbol, IfNotOpen::kEmptyList},
    {"textDocument/formatting", OnFormatting, IfNotOpen::kNull},
    {"textDocument/rangeFormatting", OnRangeFormatting, IfNotOpen::kNull},
    {"textDocument/semanticTokens/full", OnSemanticTokensFull, IfNotOpen::kNull},
    {"textDocument/semanticTokens/full/delta", OnSemanticTokensDelta, IfNotOpen::kNull},
    {"textDocument/semanticTokens/range", OnSemanticTokensRange, IfNotOpen::kNull},
    {"textDocument/definition", OnDefinition, IfNotOpen::kNull},
    {"textDocument/codeLens", OnCodeLens, IfNotOpen::kEmptyList},
    {"textDocument/foldingRange", OnFoldingRange, IfNotOpen::kEmptyList},
    {"textDocument/documentHighlight", OnDocumentHighlight, IfNotOpen::kEmptyList},
    {"textDocument/completion", OnCompletion, IfNotOpen::kEmptyList},
});

}  // namespace

void Call::FindDocument() {
  uri_ = NeedString(params_, "params", {"textDocument", "uri"});
  document_ = session_.documents.Find(uri_);
}

Document& Call::document() {
  if (document_ == nullptr) {
    throw DocumentNotOpen();
  }
  return *document_;
}

const Analysis& Call::analysis() {
  return session_.documents.AnalysisOf(document());
}

void Call::ShowWarning(const std::string& message) {
  Send(Text({{"jsonrpc", "2.0"},
             {"method", "window/showMessage"},
             {"params", {{"type", kMessageWarning}, {"message", message}}}}));
}

Server::Server(platform::FileSystem* files) : session_(std::make_unique<Session>(files)) {}

Server::~Server() = default;

std::optional<int> Server::exit_status() const {
  return session_->exit_status;
}

std::optional<std::uint64_t> Server::client_process() const {
  return session_->client_process;
}

std::vector<std::string> Server::Publish() {
  std::vector<std::string> texts;
  for (auto [uri, document] : session_->documents.TakeChanged()) {
    const Analysis& analysis = session_->documents.AnalysisOf(*document);
    std::uint64_t near = analysis.index.ChantabLineAt(
        analysis.ToOffset({document->edited_line, 0}, session_->encoding));
    texts.push_back(
        PublishDiagnostics(uri, document->version, &analysis, session_->encoding, near));
  }
  return texts;
}

std::vector<std::string> Server::Take(std::string_view body) {
  Json id = nullptr;
  try {
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded() && body.find("\\u") != std::string_view::npos) {
      message = Json::parse(WithoutLoneSurrogates(body), nullptr, false);
    }
    if (message.is_discarded()) {
      return {ErrorReply(nullptr, kParseError, "the message is no JSON text")};
    }
    bool request = message.is_object() && message.contains("id");
    if (request) {
      id = message["id"];
      if (!id.is_number_integer() && !id.is_string()) {
        return {ErrorReply(nullptr, kInvalidRequest, "a request id is a number or a string")};
      }
    }
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
      if (message.is_object() && request &&
          (message.contains("result") || message.contains("error"))) {
        return {};  // a reply; the server asks nothing
      }
      return {ErrorReply(id, kInvalidRequest, "the message is no request or notification")};
    }
    auto refuse = [&](int code, const std::string& text) -> std::vector<std::string> {
      return request ? std::vector<std::string>{ErrorReply(id, code, text)}
                     : std::vector<std::string>{};
    };
    if (message.value("jsonrpc", Json()) != "2.0") {
      return refuse(kInvalidRequest, "a message needs \"jsonrpc\": \"2.0\"");
    }
    std::string method = message["method"].get<std::string>();
    Json params = message.contains("params") ? message["params"] : Json::object();
    if (std::optional<Refusal> refusal = LifecycleRefusal(session_->state, method)) {
      return refuse(refusal->code, refusal->message);
    }
    const auto* entry = std::find_if(kMethods.begin(), kMethods.end(),
                                     [&](const Method& m) { return m.name == method; });
    if (entry == kMethods.end()) {
      return refuse(kMethodNotFound, "no method " + method);
    }
    Call call(*session_, params);
    Json result;
    try {
      if (entry->if_not_open != IfNotOpen::kNoDocument) {
        call.FindDocument();
      }
      result = entry->handler(call);
    } catch (const DocumentNotOpen&) {
      result = entry->if_not_open == IfNotOpen::kNull ? Json(nullptr) : Json::array();
    } catch (const BadParams& failure) {
      return refuse(kInvalidParams, failure.what());
    } catch (const Json::exception&) {
      return refuse(kInvalidParams, "the params are not as " + method + " takes them");
    }
    if (method == "exit") {
      return {};  // the server ends: nothing more is sent, not even to a request
    }
    // A client that sent its last change with shutdown right behind it gets
    // the diagnostics that waited for a quiet input before the reply.
    std::vector<std::string> texts = method == "shutdown" ? Publish() : std::vector<std::string>{};
    if (request) {
      texts.push_back(Text({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
    }
    std::vector<std::string> sent = call.TakeSent();
    std::move(sent.begin(), sent.end(), std::back_inserter(texts));
    return texts;
  } catch (const std::exception& failure) {
    try {
      return {ErrorReply(id, kInternalError, failure.what())};
    } catch (...) {
      return {};
    }
  }
}

}  // namespace chantab::lsp
