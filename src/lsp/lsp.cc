#include "lsp/lsp.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "inspect/files.h"
#include "lsp/server.h"
#include "lsp/transport.h"

namespace chantab::lsp {
namespace {

// Standard input for the message reader; a failed read throws.
class InputSource final : public description::ByteSource {
 public:
  explicit InputSource(platform::InputFile& input) : input_(input) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    std::size_t count = 0;
    platform::OsError error;
    if (!input_.Read(buffer, capacity, &count, &error)) {
      throw std::runtime_error("standard input cannot be read: " + inspect::ReasonOf(error));
    }
    return count;
  }

 private:
  platform::InputFile& input_;
};

// How often the client's process is looked at while no message comes.
constexpr int kWatchMilliseconds = 500;

}  // namespace

int RunLsp(inspect::Invocation& call) {
  if (!call.operands.empty()) {
    return inspect::UsageFault("lsp", "no operand is taken: the server uses standard input",
                               call.err);
  }
  std::unique_ptr<platform::InputFile> input = call.host.OpenInput();
  InputSource source(*input);
  MessageReader reader(source);
  Server server(&call.host.Files());
  auto send = [&](const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
      platform::OsError error;
      // Written unbuffered through the host: a reply must not wait for more.
      if (!call.host.Output().Write(Frame(message), &error)) {
        inspect::Complain(call.err, "lsp",
                          "standard output cannot be written: " + inspect::ReasonOf(error));
        return false;
      }
    }
    return true;
  };
  try {
    for (;;) {
      // Diagnostics wait while more messages do: a burst of changes is
      // analysed once, at its last version.
      if (!reader.HasMessage() && !call.host.InputReady(0) && !send(server.Publish())) {
        return inspect::kExitProblems;
      }
      while (server.client_process() && !reader.HasMessage()) {
        if (!call.host.ProcessRunning(*server.client_process())) {
          inspect::Complain(
              call.err, "lsp",
              "the client's process " + std::to_string(*server.client_process()) + " has ended");
          return inspect::kExitProblems;
        }
        if (call.host.InputReady(kWatchMilliseconds)) {
          break;
        }
      }
      MessageReader::Result read = reader.Next();
      if (read.status == MessageReader::Status::kEnd) {
        inspect::Complain(call.err, "lsp", "standard input ended before the exit notification");
        return inspect::kExitProblems;
      }
      if (read.status == MessageReader::Status::kFault) {
        inspect::Complain(call.err, "lsp", read.fault);
        return inspect::kExitProblems;
      }
      if (!send(server.Take(read.body))) {
        return inspect::kExitProblems;
      }
      if (server.exit_status()) {
        return *server.exit_status();
      }
    }
  } catch (const std::runtime_error& failure) {
    inspect::Complain(call.err, "lsp", failure.what());
    return inspect::kExitProblems;
  }
}

}  // namespace chantab::lsp
