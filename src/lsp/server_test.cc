// The server end to end on the fake host: framed requests on standard input,
// framed replies on standard output, the exit status.
#include "lsp/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "inspect/json.h"
#include "lsp/transport.h"
#include "testing/fake_host.h"

namespace chantab::lsp {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;  // compared without regard to the order of keys

const std::string kInitialize =
    R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})j";
const std::string kInitializeUtf8 =
    R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":)j"
    R"j({"general":{"positionEncodings":["utf-16","utf-8"]}}}})j";
const std::string kShutdown = R"j({"jsonrpc":"2.0","id":9,"method":"shutdown"})j";
const std::string kExit = R"j({"jsonrpc":"2.0","method":"exit"})j";

std::string Capabilities(std::string_view encoding) {
  return R"j({"jsonrpc":"2.0","id":1,"result":{"capabilities":{"positionEncoding":")j" +
         std::string(encoding) +
         R"j(","textDocumentSync":{"openClose":true,"change":1,"save":{"includeText":false}},)j"
         R"j("hoverProvider":true,"inlayHintProvider":true,)j"
         R"j("codeActionProvider":{"codeActionKinds":["quickfix"]},"documentSymbolProvider":true},)j"
         R"j("serverInfo":{"name":"chantab-inspect","version":"VERSION"}}})j";
}

std::string Open(const std::string& text, int version = 1) {
  return R"j({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)j"
         R"j({"uri":"file:///l.txt","languageId":"chantab","version":)j" +
         std::to_string(version) + R"j(,"text":)j" + Json(text).dump() + "}}}";
}

std::string Request(int id, std::string_view method, std::string_view params) {
  return R"j({"jsonrpc":"2.0","id":)j" + std::to_string(id) + R"j(,"method":")j" +
         std::string(method) + R"j(","params":)j" + std::string(params) + "}";
}

constexpr std::string_view kDocumentParam = R"j({"textDocument":{"uri":"file:///l.txt"})j";

std::string Published(std::string_view diagnostics, int version = 1) {
  return R"j({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":)j"
         R"j({"uri":"file:///l.txt","version":)j" +
         std::to_string(version) + R"j(,"diagnostics":)j" + std::string(diagnostics) + "}}";
}

std::string Error(std::string_view id, int code) {
  return R"j({"jsonrpc":"2.0","id":)j" + std::string(id) + R"j(,"error":{"code":)j" +
         std::to_string(code) + "}}";
}

// The messages of the server's standard output, in order; an error's message
// text is left out, its code kept.
std::vector<Json> Replies(std::string_view out) {
  std::vector<Json> replies;
  while (!out.empty()) {
    std::size_t blank = out.find("\r\n\r\n");
    std::size_t length = std::stoul(std::string(out.substr(16, blank - 16)));
    EXPECT_TRUE(out.starts_with("Content-Length: "));
    Json reply = Json::parse(out.substr(blank + 4, length));
    if (reply.contains("error")) {
      reply["error"].erase("message");
    }
    if (reply.contains("result") && reply["result"].is_object() &&
        reply["result"].contains("serverInfo")) {
      reply["result"]["serverInfo"]["version"] = "VERSION";
    }
    replies.push_back(std::move(reply));
    out.remove_prefix(blank + 4 + length);
  }
  return replies;
}

struct Case {
  const char* name;
  std::vector<std::string> sent;
  std::vector<std::string> replies;
  int status;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ServerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ServerTest, AnswersEachMessage) {
  const Case& c = GetParam();
  testing::FakeHost host;
  for (const std::string& message : c.sent) {
    host.input += Frame(message);
  }
  EXPECT_EQ(inspect::RunInspect({"lsp", "--stdio"}, host), c.status);
  std::vector<Json> expected;
  for (const std::string& reply : c.replies) {
    expected.push_back(Json::parse(reply));
  }
  std::vector<Json> replies = Replies(host.out.text);
  ASSERT_EQ(replies.size(), expected.size()) << host.out.text;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i], expected[i]) << "reply " << i << ": " << replies[i].dump();
  }
}

// A name of 33 two-byte characters: 66 bytes, 33 UTF-16 units.
const std::string kLongName = "NAME = " + [] {
  std::string name;
  for (int i = 0; i < 33; ++i) {
    name += "\xC3\xA9";
  }
  return name;
}() + "\n474000\n";

const std::string kDocument = "NAME = Net\n474000, 6900, 256\n65\nNAME = Other\n";

INSTANTIATE_TEST_SUITE_P(
    Protocol, ServerTest,
    ::testing::Values(
        Case{"shutdown then exit: status 0",
             {kInitialize, R"j({"jsonrpc":"2.0","method":"initialized","params":{}})j", kShutdown,
              kExit},
             {Capabilities("utf-16"), R"j({"jsonrpc":"2.0","id":9,"result":null})j"},
             0},
        Case{"utf-8 when the client offers it",
             {kInitializeUtf8, kExit},
             {Capabilities("utf-8")},
             1},
        Case{"exit without shutdown: status 1", {kInitialize, kExit}, {Capabilities("utf-16")}, 1},
        Case{"requests before initialize are refused, notifications dropped",
             {Request(3, "textDocument/hover", "{}"), Open("NAME = A\n"), kInitialize, kExit},
             {Error("3", -32002), Capabilities("utf-16")},
             1},
        Case{"unknown methods: requests refused, notifications ignored",
             {kInitialize, Request(2, "workspace/symbol", "{}"),
              R"j({"jsonrpc":"2.0","method":"$/unknown"})j",
              R"j({"jsonrpc":"2.0","method":"x/y"})j", kExit},
             {Capabilities("utf-16"), Error("2", -32601)},
             1},
        Case{"malformed JSON and messages that are no request",
             {kInitialize, "{\"id\": 4,", "[1, 2]",
              R"j({"jsonrpc":"2.0","id":[1],"method":"shutdown"})j", "\"\xFF\"", kExit},
             {Capabilities("utf-16"), Error("null", -32700), Error("null", -32600),
              Error("null", -32600), Error("null", -32700)},
             1},
        Case{"bad params",
             {kInitialize, Open("NAME = A\n"),
              Request(5, "textDocument/hover", kDocumentParam.data() + std::string("}")),
              Request(6, "textDocument/inlayHint", R"j({"textDocument":{"uri":7}})j"), kExit},
             {Capabilities("utf-16"), Published("[]"), Error("5", -32602), Error("6", -32602)},
             1},
        Case{"after shutdown only exit",
             {kInitialize, kShutdown, Request(7, "shutdown", "null"), kExit},
             {Capabilities("utf-16"), R"j({"jsonrpc":"2.0","id":9,"result":null})j",
              Error("7", -32600)},
             0},
        Case{"cancellation is accepted without a reply",
             {kInitialize, R"j({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":3}})j",
              kShutdown, kExit},
             {Capabilities("utf-16"), R"j({"jsonrpc":"2.0","id":9,"result":null})j"},
             0},
        Case{
            "diagnostics in UTF-16 units",
            {kInitialize, Open(kLongName), kExit},
            {Capabilities("utf-16"),
             Published(
                 R"j([{"range":{"start":{"line":0,"character":7},"end":{"line":0,"character":40}},)j"
                 R"j("severity":1,"code":"name-too-long","source":"chantab",)j"
                 R"j("message":"table name is 66 bytes long, at most 64 fit"}])j")},
            1},
        Case{
            "diagnostics in UTF-8 bytes",
            {kInitializeUtf8, Open(kLongName), kExit},
            {Capabilities("utf-8"),
             Published(
                 R"j([{"range":{"start":{"line":0,"character":7},"end":{"line":0,"character":73}},)j"
                 R"j("severity":1,"code":"name-too-long","source":"chantab",)j"
                 R"j("message":"table name is 66 bytes long, at most 64 fit"}])j")},
            1},
        Case{
            "change, save and close publish again",
            {kInitialize, Open("NAME = A\n474000\n"),
             std::string(
                 R"j({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)j"
                 R"j({"uri":"file:///l.txt","version":2},"contentChanges":[{"text":"NAME = A\n474000, 12a\n"}]}})j"),
             R"j({"jsonrpc":"2.0","method":"textDocument/didSave","params":{"textDocument":{"uri":"file:///l.txt"}}})j",
             R"j({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///l.txt"}}})j",
             kExit},
            {Capabilities("utf-16"), Published("[]"),
             Published(
                 R"j([{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":11}},)j"
                 R"j("severity":1,"code":"not-an-integer","source":"chantab",)j"
                 R"j("message":"\"12a\" is not an integer (conversion error)"}])j",
                 2),
             Published(
                 R"j([{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":11}},)j"
                 R"j("severity":1,"code":"not-an-integer","source":"chantab",)j"
                 R"j("message":"\"12a\" is not an integer (conversion error)"}])j",
                 2),
             R"j({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///l.txt","diagnostics":[]}})j"},
            1},
        Case{
            "an edit of a part is applied too",
            {kInitialize, Open("NAME = A\n474000\n"),
             std::string(
                 R"j({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)j"
                 R"j({"uri":"file:///l.txt","version":2},"contentChanges":[{"range":{"start":)j"
                 R"j({"line":1,"character":6},"end":{"line":1,"character":6}},"text":"x"}]}})j"),
             kExit},
            {Capabilities("utf-16"), Published("[]"),
             Published(
                 R"j([{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":7}},)j"
                 R"j("severity":1,"code":"not-an-integer","source":"chantab",)j"
                 R"j("message":"\"474000x\" is not an integer (conversion error)"}])j",
                 2)},
            1},
        Case{
            "hints, hover, quick fixes and symbols",
            {kInitialize, Open(kDocument),
             Request(
                 10, "textDocument/inlayHint",
                 R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":{"line":1,"character":0},"end":{"line":2,"character":0}}})j"),
             Request(
                 11, "textDocument/hover",
                 R"j({"textDocument":{"uri":"file:///l.txt"},"position":{"line":2,"character":1}})j"),
             Request(
                 12, "textDocument/codeAction",
                 R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":0}},"context":{"diagnostics":[]}})j"),
             Request(13, "textDocument/documentSymbol", kDocumentParam.data() + std::string("}")),
             Request(
                 14,
                 "textDocument/hover",
                 R"j({"textDocument":{"uri":"file:///other.txt"},"position":{"line":0,"character":0}})j"),
             kExit},
            {Capabilities("utf-16"),
             Published(
                 R"j([{"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}},)j"
                 R"j("severity":2,"code":"index-not-constellation","source":"chantab",)j"
                 R"j("message":"65 sets the record index, not a constellation size (64?)"},)j"
                 R"j({"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}},)j"
                 R"j("severity":2,"code":"repeated-frequency","source":"chantab",)j"
                 R"j("message":"frequency 474000 repeats record 0 (line 2)"},)j"
                 R"j({"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":4}},)j"
                 R"j("severity":2,"code":"second-name","source":"chantab",)j"
                 R"j("message":"second NAME line is ignored: the table name comes from line 1"}])j"),
             std::string(
                 R"j({"jsonrpc":"2.0","id":10,"result":[)j"
                 R"j({"position":{"line":1,"character":17},"label":"#0000 474000 kHz* 6900 kS/s* 256-QAM*","paddingLeft":true},)j"
                 R"j({"position":{"line":2,"character":2},"label":"#0065* 474000 kHz 6900 kS/s 256-QAM","paddingLeft":true}]})j"),
             std::string(
                 R"j({"jsonrpc":"2.0","id":11,"result":{"contents":{"kind":"plaintext","value":)j"
                 R"j("65: record index.\nWhy: below 1000 is a record index; the records after it count on from it.\n)j"
                 R"j(This line writes #0065* 474000 kHz 6900 kS/s 256-QAM (a * marks what it sets)."},)j"
                 R"j("range":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}}}})j"),
             std::string(
                 R"j({"jsonrpc":"2.0","id":12,"result":[{"title":"Change 65 to 64 (constellation size)","kind":"quickfix",)j"
                 R"j("diagnostics":[{"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}},)j"
                 R"j("severity":2,"code":"index-not-constellation","source":"chantab",)j"
                 R"j("message":"65 sets the record index, not a constellation size (64?)"}],"isPreferred":true,)j"
                 R"j("edit":{"changes":{"file:///l.txt":[{"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}},"newText":"64"}]}}}]})j"),
             std::string(
                 R"j({"jsonrpc":"2.0","id":13,"result":[)j"
                 R"j({"name":"Net","detail":"table name","kind":15,"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":10}},"selectionRange":{"start":{"line":0,"character":7},"end":{"line":0,"character":10}}},)j"
                 R"j({"name":"#0000","detail":"474000 kHz, 6900 kS/s, 256-QAM","kind":23,"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":17}},"selectionRange":{"start":{"line":1,"character":0},"end":{"line":1,"character":6}}},)j"
                 R"j({"name":"#0065","detail":"474000 kHz, 6900 kS/s, 256-QAM","kind":23,"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}},"selectionRange":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}}}]})j"),
             R"j({"jsonrpc":"2.0","id":14,"result":null})j"},
            1}),
    [](const auto& param_info) {
      std::string name;
      for (char c : std::string(param_info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST(ServerFramingTest, ABadFrameEndsTheServerWithAMessage) {
  struct FrameCase {
    const char* name;
    std::string input;
    std::string said;
  };
  const FrameCase cases[] = {
      {"a length that is no number", "Content-Length: x\r\n\r\n{}",
       "chantab-inspect: lsp: Content-Length \"x\" is no byte count from 0 to 268435456\n"},
      {"no length", "Content-Type: a\r\n\r\n{}",
       "chantab-inspect: lsp: a message header without Content-Length\n"},
      {"the input ends before exit", Frame(kInitialize),
       "chantab-inspect: lsp: standard input ended before the exit notification\n"},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    host.input = c.input;
    EXPECT_EQ(inspect::RunInspect({"lsp"}, host), 1);
    EXPECT_EQ(host.err.text, c.said);
  }
  testing::FakeHost host;
  EXPECT_EQ(inspect::RunInspect({"lsp", "file.txt"}, host), 2);
  EXPECT_THAT(host.err.text, HasSubstr("lsp: no operand is taken"));
}

}  // namespace
}  // namespace chantab::lsp
