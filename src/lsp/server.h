// The language server's protocol: JSON-RPC requests and notifications in,
// replies and notifications out, over the features of features.h. No
// input or output here: the caller frames and carries the messages.
#ifndef CHANTAB_LSP_SERVER_H_
#define CHANTAB_LSP_SERVER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/json.h"
#include "lsp/features.h"
#include "lsp/positions.h"
#include "platform/platform.h"

namespace chantab::lsp {

class Server {
 public:
  // `files`, when given, is where the server reads the file of a file: URI
  // to learn its form (FileForm): never written, only regular files read.
  explicit Server(platform::FileSystem* files = nullptr) : files_(files) {}
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The messages (JSON texts) to send for the message `body`, in order.
  // Never throws for anything `body` holds. Changed documents wait for
  // Publish.
  std::vector<std::string> Take(std::string_view body);
  // The diagnostics of every document changed since the last call, each at
  // its newest version: called when no message is waiting, so that a burst
  // of changes is analysed once.
  std::vector<std::string> Publish();

  // After the exit notification: the process's exit status, 0 when shutdown
  // came first and 1 otherwise.
  std::optional<int> exit_status() const { return exit_status_; }
  // The client's process, from initialize: the server ends when it does.
  std::optional<std::uint64_t> client_process() const { return client_process_; }

 private:
  struct Document {
    std::optional<std::int64_t> version;
    std::string text;                    // as the editor holds it
    FileForm form;                       // of the file on disk, read at the open and at each save
    std::unique_ptr<Analysis> analysis;  // of `text`; made when first needed
    bool changed = false;                // its diagnostics are to be published
    std::vector<std::uint32_t> semantic_tokens;  // as last sent, for a delta
    std::string semantic_tokens_id;
  };
  class Handlers;        // the dispatch table and its handlers, in the .cc
  class EditorHandlers;  // semantic tokens, navigation, completion: server_editor.h

  // The form of the file of `uri`, or nullopt when it is no file: URI of a
  // regular file that can be read.
  std::optional<FileForm> ReadForm(std::string_view uri);
  const Analysis& AnalysisOf(Document& document);
  // The document of the params' "textDocument", or null for one not open.
  Document* DocumentOf(const analysis::Json& params);

  enum class State { kNew, kRunning, kShutDown };
  platform::FileSystem* files_;
  State state_ = State::kNew;
  Encoding encoding_ = Encoding::kUtf16;
  analysis::CheckOptions options_;  // the channel plan of documents that name none
  std::map<std::string, Document, std::less<>> documents_;  // by URI
  std::optional<int> exit_status_;
  std::optional<std::uint64_t> client_process_;
  std::uint64_t semantic_tokens_count_ = 0;  // names each result of semantic tokens
};

// The path of a file: URI on this machine (no host, or localhost), or
// nullopt. "/C:/x" becomes "C:/x", a drive's path.
std::optional<std::string> PathOfUri(std::string_view uri);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_SERVER_H_
