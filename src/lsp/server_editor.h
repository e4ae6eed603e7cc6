// The server's editor features beyond checking (semantic tokens, definition,
// code lens, folding, document highlight, completion): their handlers, which
// server.cc finds here, in server_editor.cc.
#ifndef CHANTAB_LSP_SERVER_EDITOR_H_
#define CHANTAB_LSP_SERVER_EDITOR_H_

#include <optional>
#include <string_view>
#include <vector>

#include "analysis/json.h"
#include "lsp/navigation.h"
#include "lsp/server.h"

namespace chantab::lsp {

class Server::EditorHandlers {
 public:
  // A request's result, as the handlers of server.cc give it.
  using Handler = std::optional<analysis::Json> (*)(Server& server, const analysis::Json& params,
                                                    std::vector<analysis::Json>& sent);
  // The handler of `method`, or null for a method not here.
  static Handler Find(std::string_view method);
  // Adds what these handlers serve to the capabilities of initialize's reply.
  static void AddCapabilities(analysis::Json& capabilities);
  // The label of an inlay hint of the document `uri`: a record's in parts,
  // each field the line carries over linked to the number that set it (go
  // to definition on the hint); any other as its text. `carried` serves
  // the hints of one request, asked in order.
  static analysis::Json HintLabel(const Server& server, const Analysis& analysis,
                                  CarriedFrom& carried, const Hint& hint,
                                  const analysis::Json& uri);

 private:
  struct Methods;
};

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_SERVER_EDITOR_H_
