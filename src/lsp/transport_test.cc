#include "lsp/transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace chantab::lsp {
namespace {

using Status = MessageReader::Status;

// Hands out its bytes `chunk` at a time, as a pipe may.
class ChunkSource final : public description::ByteSource {
 public:
  ChunkSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    std::size_t count = std::min({capacity, chunk_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// Every result up to the end or the first fault: bodies as they are, faults
// as "fault: TEXT", the end as "end".
std::vector<std::string> ReadAll(const std::string& input, std::size_t chunk) {
  ChunkSource source(input, chunk);
  MessageReader reader(source);
  std::vector<std::string> results;
  for (;;) {
    MessageReader::Result result = reader.Next();
    if (result.status == Status::kMessage) {
      results.push_back(result.body);
      continue;
    }
    results.push_back(result.status == Status::kEnd ? "end" : "fault: " + result.fault);
    return results;
  }
}

TEST(TransportTest, ReadsFramedMessagesAndRefusesBadFrames) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> results;
  };
  const Case cases[] = {
      {"two messages",
       "Content-Length: 2\r\n\r\n{}Content-Length: 4\r\n\r\nnull",
       {"{}", "null", "end"}},
      {"header names in any case, other headers ignored",
       "content-length:3\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[1]",
       {"[1]", "end"}},
      {"an empty body", "Content-Length: 0\r\n\r\n", {"", "end"}},
      {"no input at all", "", {"end"}},
      {"no Content-Length",
       "Content-Type: x\r\n\r\n{}",
       {"fault: a message header without Content-Length"}},
      {"a length that is no number",
       "Content-Length: 12a\r\n\r\n",
       {"fault: Content-Length \"12a\" is no byte count from 0 to 268435456"}},
      {"a negative length",
       "Content-Length: -1\r\n\r\n",
       {"fault: Content-Length \"-1\" is no byte count from 0 to 268435456"}},
      {"a length too large",
       "Content-Length: 268435457\r\n\r\n",
       {"fault: Content-Length \"268435457\" is no byte count from 0 to 268435456"}},
      {"a header line without a colon",
       "Content-Length 2\r\n\r\n{}",
       {"fault: a message header line without ':': \"Content-Length 2\""}},
      {"the input ends inside the body",
       "Content-Length: 10\r\n\r\n{}",
       {"fault: the input ends inside a message: 10 bytes announced, 2 arrived"}},
      {"the input ends inside the second body, after the first was read",
       "Content-Length: 30\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"x\"}"
       "Content-Length: 49\r\n\r\n{\"jsonrpc\"",
       {R"j({"jsonrpc":"2.0","method":"x"})j",
        "fault: the input ends inside a message: 49 bytes announced, 10 arrived"}},
      {"the input ends inside the headers",
       "Content-Length: 10\r\n",
       {"fault: the input ends inside a message header"}},
      {"a header of endless length",
       std::string(9000, 'x'),
       {"fault: a message header is longer than 8192 bytes"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", read " + std::to_string(chunk) + " at a time");
      EXPECT_EQ(ReadAll(c.input, chunk), c.results);
    }
  }
}

TEST(TransportTest, FramesABodyByItsBytes) {
  EXPECT_EQ(Frame("{\"a\":\"\xC3\xA9\"}"), "Content-Length: 10\r\n\r\n{\"a\":\"\xC3\xA9\"}");
}

}  // namespace
}  // namespace chantab::lsp
