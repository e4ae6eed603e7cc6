#include "lsp/lsp.h"

#include <memory>
#include <stdexcept>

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

}  // namespace

int RunLsp(inspect::Invocation& call) {
  if (!call.operands.empty()) {
    return inspect::UsageFault("lsp", "no operand is taken: the server uses standard input",
                               call.err);
  }
  std::unique_ptr<platform::InputFile> input = call.host.OpenInput();
  InputSource source(*input);
  MessageReader reader(source);
  Server server;
  try {
    for (;;) {
      MessageReader::Result read = reader.Next();
      if (read.status == MessageReader::Status::kEnd) {
        inspect::Complain(call.err, "lsp", "standard input ended before the exit notification");
        return inspect::kExitProblems;
      }
      if (read.status == MessageReader::Status::kFault) {
        inspect::Complain(call.err, "lsp", read.fault);
        return inspect::kExitProblems;
      }
      for (const std::string& message : server.Take(read.body)) {
        platform::OsError error;
        // Written unbuffered through the host: a reply must not wait for more.
        if (!call.host.Output().Write(Frame(message), &error)) {
          inspect::Complain(call.err, "lsp",
                            "standard output cannot be written: " + inspect::ReasonOf(error));
          return inspect::kExitProblems;
        }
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
