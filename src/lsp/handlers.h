// What the server's handlers share: the state kept from one message to the
// next (Session), a message as its handler sees it (Call), the one Handler
// type, and the handlers of server_sync.cc, server_features.cc and
// server_editor.cc, which server.cc's method table names.
#ifndef CHANTAB_LSP_HANDLERS_H_
#define CHANTAB_LSP_HANDLERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/json.h"
#include "lsp/documents.h"
#include "lsp/features.h"
#include "lsp/positions.h"
#include "platform/platform.h"

namespace chantab::lsp {

struct Session {
  explicit Session(platform::FileSystem* files) : documents(files) {}

  enum class State { kNew, kRunning, kShutDown };
  State state = State::kNew;
  Encoding encoding = Encoding::kUtf16;  // of positions, as agreed at initialize
  Documents documents;
  std::optional<int> exit_status;               // after exit
  std::optional<std::uint64_t> client_process;  // from initialize
  std::uint64_t semantic_tokens_count = 0;      // names each result of semantic tokens
};

// Thrown where a request's document is not open; the dispatch answers the
// request as the method table says.
struct DocumentNotOpen {};

// One message as its handler sees it; defined beside the dispatch, in
// server.cc.
class Call {
 public:
  Call(Session& session, const analysis::Json& params) : session_(session), params_(params) {}

  Session& session() { return session_; }
  const analysis::Json& params() const { return params_; }
  Encoding encoding() const { return session_.encoding; }

  // Looks up the document of params.textDocument.uri. The dispatch does it
  // for each request about one document before its handler runs, so that a
  // bad URI is named before any other parameter.
  void FindDocument();
  // That document and its analysis. Where it is not open, they throw
  // DocumentNotOpen: the handler goes no further.
  Document& document();
  const Analysis& analysis();
  // Its URI, once looked up.
  const std::string& uri() const { return uri_; }

  // Sends `message` (a JSON text) after the reply.
  void Send(std::string message) { sent_.push_back(std::move(message)); }
  // Sends window/showMessage with a warning, after the reply.
  void ShowWarning(const std::string& message);
  // What is to be sent after the reply, in order.
  std::vector<std::string> TakeSent() { return std::move(sent_); }

 private:
  Session& session_;
  const analysis::Json& params_;
  std::string uri_;
  Document* document_ = nullptr;
  std::vector<std::string> sent_;
};

// A message's handler: the result of a request, null for a notification.
// It throws BadParams (params.h) for a parameter it cannot take.
using Handler = analysis::Json (*)(Call& call);

// server_sync.cc: the documents' texts as the editor changes them.
analysis::Json OnDidOpen(Call& call);
analysis::Json OnDidChange(Call& call);
analysis::Json OnDidSave(Call& call);
analysis::Json OnDidClose(Call& call);

// server_features.cc: what check and explain make of a document.
analysis::Json OnHover(Call& call);
analysis::Json OnInlayHint(Call& call);
analysis::Json OnCodeAction(Call& call);
analysis::Json OnDocumentSymbol(Call& call);
analysis::Json OnFormatting(Call& call);
analysis::Json OnRangeFormatting(Call& call);

// server_editor.cc: semantic tokens, navigation and completion.
analysis::Json OnSemanticTokensFull(Call& call);
analysis::Json OnSemanticTokensDelta(Call& call);
analysis::Json OnSemanticTokensRange(Call& call);
analysis::Json OnDefinition(Call& call);
analysis::Json OnCodeLens(Call& call);
analysis::Json OnFoldingRange(Call& call);
analysis::Json OnDocumentHighlight(Call& call);
analysis::Json OnCompletion(Call& call);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_HANDLERS_H_
