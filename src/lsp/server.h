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

#include "lsp/features.h"
#include "lsp/positions.h"

namespace chantab::lsp {

class Server {
 public:
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The messages (JSON texts) to send for the message `body`, in order.
  // Never throws for anything `body` holds.
  std::vector<std::string> Take(std::string_view body);

  // After the exit notification: the process's exit status, 0 when shutdown
  // came first and 1 otherwise.
  std::optional<int> exit_status() const { return exit_status_; }

 private:
  struct Document {
    std::optional<std::int64_t> version;
    std::unique_ptr<Analysis> analysis;  // of the current version
  };
  class Handlers;  // the dispatch table and its handlers, in the .cc

  enum class State { kNew, kRunning, kShutDown };
  State state_ = State::kNew;
  Encoding encoding_ = Encoding::kUtf16;
  std::map<std::string, Document, std::less<>> documents_;  // by URI
  std::optional<int> exit_status_;
};

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_SERVER_H_
