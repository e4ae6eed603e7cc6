// The language server's protocol: JSON-RPC requests and notifications in,
// replies and notifications out. No input or output here: the caller frames
// and carries the messages.
#ifndef CHANTAB_LSP_SERVER_H_
#define CHANTAB_LSP_SERVER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace chantab::lsp {

struct Session;  // handlers.h

class Server {
 public:
  // `files`, when given, is where the server reads the file of a file: URI
  // to learn its form (FileForm): never written, only regular files read.
  explicit Server(platform::FileSystem* files = nullptr);
  ~Server();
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
  std::optional<int> exit_status() const;
  // The client's process, from initialize: the server ends when it does.
  std::optional<std::uint64_t> client_process() const;

 private:
  std::unique_ptr<Session> session_;
};

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_SERVER_H_
