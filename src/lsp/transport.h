// The language server's framing: each message is headers, a blank line and
// a body of Content-Length bytes (LSP's base protocol).
#ifndef CHANTAB_LSP_TRANSPORT_H_
#define CHANTAB_LSP_TRANSPORT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_reader.h"

namespace chantab::lsp {

// A body longer than this is refused: no document the server reads is near it.
inline constexpr std::size_t kMaxContentLength = std::size_t{256} * 1024 * 1024;

class MessageReader {
 public:
  enum class Status { kMessage, kEnd, kFault };
  struct Result {
    Status status;
    std::string body;   // kMessage: the message's JSON text
    std::string fault;  // kFault: what is wrong, for a message on standard error
  };

  // `source` must outlive the reader; it is read only as far as needed.
  explicit MessageReader(description::ByteSource& source) : source_(source) {}
  MessageReader(const MessageReader&) = delete;
  MessageReader& operator=(const MessageReader&) = delete;

  // The next message; kEnd when the input ends between messages, kFault for
  // a header the reader cannot take or an input that ends inside a message.
  // After a fault the reader is left where it stopped.
  Result Next();
  // Whether Next has a whole message, or a fault, without reading more.
  bool HasMessage() const;

 private:
  // The length the headers in buffer_[position_, headers_end) announce, or
  // a fault.
  Result ParseHeaders(std::size_t headers_end, std::size_t* length) const;
  // Reads more into the buffer; false at the end of the input.
  bool Fill();

  description::ByteSource& source_;
  std::string buffer_;
  std::size_t position_ = 0;  // where the next message starts in buffer_
};

// `body` framed for sending.
std::string Frame(std::string_view body);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_TRANSPORT_H_
