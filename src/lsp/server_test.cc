// The server end to end on the fake host: framed requests on standard input,
// framed replies on standard output, the exit status.
#include "lsp/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "analysis/json.h"
#include "lsp/positions.h"
#include "lsp/transport.h"
#include "programs/inspect_program.h"
#include "testing/fake_host.h"

namespace chantab::lsp {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;  // compared without regard to the order of keys

// Offers no position encodings, so the server must answer with UTF-16, the encoding LSP falls back
// on. The id 1 is the one Capabilities expects.
const std::string kInitialize =
    R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})j";
// UTF-8 stands second in the client's list, yet the server is expected to take it: its mere
// presence decides, not the client's order.
const std::string kInitializeUtf8 =
    R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":)j"
    R"j({"general":{"positionEncodings":["utf-16","utf-8"]}}}})j";
// The id 9 sets shutdown's reply apart from those of the requests in the cases. kExit below has no
// id, being a notification, and so gets no reply.
const std::string kShutdown = R"j({"jsonrpc":"2.0","id":9,"method":"shutdown"})j";
const std::string kExit = R"j({"jsonrpc":"2.0","method":"exit"})j";

// The whole reply to kInitialize, so a capability added to or dropped from the server has to be
// changed here too. The order of object members does not matter in the comparison, but that of
// arrays does: the legend's token types and modifiers are referred to by their place in the list.
std::string Capabilities(std::string_view encoding) {
  return R"j({"jsonrpc":"2.0","id":1,"result":{"capabilities":{"positionEncoding":")j" +
         std::string(encoding) +
         R"j(","textDocumentSync":{"openClose":true,"change":2,"save":{"includeText":false}},)j"
         R"j("hoverProvider":true,"inlayHintProvider":true,)j"
         R"j("codeActionProvider":{"codeActionKinds":["quickfix"]},"documentSymbolProvider":true,)j"
         R"j("documentFormattingProvider":true,"documentRangeFormattingProvider":true,)j"
         R"j("semanticTokensProvider":{"legend":{"tokenTypes":["frequency","symbolRate",)j"
         R"j("constellation","recordIndex","keyword","string","comment","ignored","invalid"],)j"
         R"j("tokenModifiers":["hexadecimal","repeatsCarried","notApplied"]},"range":true,)j"
         R"j("full":{"delta":true}},"definitionProvider":true,)j"
         R"j("codeLensProvider":{"resolveProvider":false},"foldingRangeProvider":true,)j"
         R"j("documentHighlightProvider":true,"completionProvider":{"resolveProvider":false}},)j"
         R"j("serverInfo":{"name":"chantab-inspect","version":"VERSION"}}})j";
}

// dump() quotes the text and escapes its line ends, and throws for bytes that are not UTF-8, so
// Latin-1 cannot be sent this way. The URI names /l.txt, which the tests using this do not put on
// the server's fake host, so the text is analysed as sent.
std::string Open(const std::string& text, int version = 1) {
  return R"j({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)j"
         R"j({"uri":"file:///l.txt","languageId":"chantab","version":)j" +
         std::to_string(version) + R"j(,"text":)j" + Json(text).dump() + "}}}";
}

// `params` is pasted in as JSON text, unchecked, so that a case can send "null", "[]" or members
// of the wrong type.
std::string Request(int id, std::string_view method, std::string_view params) {
  return R"j({"jsonrpc":"2.0","id":)j" + std::to_string(id) + R"j(,"method":")j" +
         std::string(method) + R"j(","params":)j" + std::string(params) + "}";
}

// `changes` is the JSON text of the whole array. An entry without a range replaces the full text,
// one with a range only that part.
std::string Change(int version, std::string_view changes) {
  return R"j({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)j"
         R"j({"uri":"file:///l.txt","version":)j" +
         std::to_string(version) + R"j(},"contentChanges":)j" + std::string(changes) + "}}";
}

// The outer object is left open on purpose: a caller adds "}" to close it. Calling data() on it is
// allowed because the view covers a whole literal, which ends in a null.
constexpr std::string_view kDocumentParam = R"j({"textDocument":{"uri":"file:///l.txt"})j";

// Expects a version, so it does not fit the message after a close, which has none and is written
// out in its case.
std::string Published(std::string_view diagnostics, int version = 1) {
  return R"j({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":)j"
         R"j({"uri":"file:///l.txt","version":)j" +
         std::to_string(version) + R"j(,"diagnostics":)j" + std::string(diagnostics) + "}}";
}

// `id` is JSON text and not a number, because a message whose id cannot be read is answered with
// the id null. The codes are those of JSON-RPC and LSP: -32700 for text that does not parse,
// -32600 for an invalid request, -32601 for an unknown method, -32602 for bad params and -32002
// before initialize.
std::string Error(std::string_view id, int code) {
  return R"j({"jsonrpc":"2.0","id":)j" + std::string(id) + R"j(,"error":{"code":)j" +
         std::to_string(code) + "}}";
}

// The messages of the server's standard output, in order; an error's message
// text is left out, its code kept.
std::vector<Json> Replies(std::string_view out) {
  std::vector<Json> replies;
  while (!out.empty()) {
    // The header name with its colon and blank takes 16 characters, so the number runs from 16 to
    // the blank line. For "Content-Length: 2\r\n\r\n{}" `blank` is 17, the number is "2", the body
    // starts at 21, and 23 bytes are removed for the next round. Content-Length has to be the
    // first header for this to work.
    std::size_t blank = out.find("\r\n\r\n");
    std::size_t length = std::stoul(std::string(out.substr(16, blank - 16)));
    EXPECT_TRUE(out.starts_with("Content-Length: "));
    Json reply = Json::parse(out.substr(blank + 4, length));
    // The wording is checked apart, through ErrorTexts, so that the protocol cases do not change
    // with it.
    if (reply.contains("error")) {
      reply["error"].erase("message");
    }
    // This picks out initialize's reply. Its version is overwritten with the word that
    // Capabilities holds, so the expected text need not follow the program's version.
    if (reply.contains("result") && reply["result"].is_object() &&
        reply["result"].contains("serverInfo")) {
      reply["result"]["serverInfo"]["version"] = "VERSION";
    }
    replies.push_back(std::move(reply));
    out.remove_prefix(blank + 4 + length);
  }
  return replies;
}

// One conversation: the unframed messages sent, the replies expected in order, notifications among
// them, and the exit status of the process.
struct Case {
  const char* name;
  std::vector<std::string> sent;
  std::vector<std::string> replies;
  int status;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of Case. Without it a failure would show the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The cases run under the suite name Protocol/ServerTest, because of the instantiation's prefix.
// The plain TEST of ServerTest further down is a suite of its own, which matters when filtering.
class ServerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ServerTest, AnswersEachMessage) {
  const Case& c = GetParam();
  testing::FakeHost host;
  // All the input is there before the server starts, and the program runs until exit or the end of
  // input. The expected orders rely on the fake host's own read chunk, with which an opened
  // document is published before the next request is answered. ServerBurstTest sets a large chunk
  // to get the other order.
  for (const std::string& message : c.sent) {
    host.input += Frame(message);
  }
  EXPECT_EQ(programs::RunInspectProgram({"lsp", "--stdio"}, host), c.status);
  std::vector<Json> expected;
  // Both sides are compared as parsed values, so blanks, escapes and the order of members in the
  // texts above do not matter.
  for (const std::string& reply : c.replies) {
    expected.push_back(Json::parse(reply));
  }
  std::vector<Json> replies = Replies(host.out.text);
  // This has to stop the test, since the loop below indexes both lists by the same number.
  ASSERT_EQ(replies.size(), expected.size()) << host.out.text;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i], expected[i]) << "reply " << i << ": " << replies[i].dump();
  }
}

// A name of 33 two-byte characters: 66 bytes, 33 UTF-16 units.
const std::string kLongName = "NAME = " + [] {
  std::string name;
  // Together with the 7 columns of "NAME = " this gives the ranges the two encoding cases expect:
  // 7 to 40 in UTF-16 units and 7 to 73 in UTF-8 bytes. The 66 bytes are also over the limit of
  // 64, so there is a diagnostic to place.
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
        Case{"a message without \"jsonrpc\": \"2.0\" is not carried out",
             {kInitialize, R"j({"id":2,"method":"shutdown"})j",
              R"j({"jsonrpc":"1.0","id":3,"method":"shutdown"})j",
              R"j({"jsonrpc":2.0,"id":4,"method":"shutdown"})j", R"j({"method":"exit"})j",
              R"j({"jsonrpc":"1.0","method":"exit"})j", Request(5, "shutdown", "null"), kExit},
             {Capabilities("utf-16"), Error("2", -32600), Error("3", -32600), Error("4", -32600),
              R"j({"jsonrpc":"2.0","id":5,"result":null})j"},
             0},
        Case{
            "a lone surrogate escape becomes U+FFFD and the document is kept",
            {kInitialize,
             R"j({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)j"
             R"j({"textDocument":{"uri":"file:///l.txt","version":1,)j"
             R"j("text":"NAME = \ud83d x\\ud83d\ud83d\udcfa\udcfa\n474000, 12a\n"}}})j",
             Request(3, "textDocument/documentSymbol", kDocumentParam.data() + std::string("}")),
             Change(2, R"j([{"range":{"start":{"line":1,"character":8},)j"
                       R"j("end":{"line":1,"character":11}},"text":"6900"}])j"),
             kExit},
            {Capabilities("utf-16"),
             Published(
                 R"j([{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":11}},)j"
                 R"j("severity":1,"code":"not-an-integer","source":"chantab",)j"
                 R"j("message":"\"12a\" is not an integer (conversion error)"}])j"),
             R"j({"jsonrpc":"2.0","id":3,"result":[{"name":"\uFFFD x\\ud83d\uD83D\uDCFA\uFFFD",)j"
             R"j("detail":"table name","kind":15,)j"
             R"j("range":{"start":{"line":0,"character":0},"end":{"line":0,"character":19}},)j"
             R"j("selectionRange":{"start":{"line":0,"character":7},"end":{"line":0,"character":19}}}]})j",
             Published("[]", 2)},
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
                 10,
                 "textDocument/inlayHint",
                 R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":{"line":1,"character":0},"end":{"line":2,"character":0}}})j"),
             Request(
                 11,
                 "textDocument/hover",
                 R"j({"textDocument":{"uri":"file:///l.txt"},"position":{"line":2,"character":1}})j"),
             Request(
                 12,
                 "textDocument/codeAction",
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
                 R"j("message":"frequency 474000 repeats record 0 (line 2)",)j"
                 R"j("relatedInformation":[{"location":{"uri":"file:///l.txt",)j"
                 R"j("range":{"start":{"line":1,"character":0},"end":{"line":1,"character":6}}},)j"
                 R"j("message":"record 0"}]},)j"
                 R"j({"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":4}},)j"
                 R"j("severity":2,"code":"second-name","source":"chantab",)j"
                 R"j("message":"second NAME line is ignored: the table name comes from line 1"}])j"),
             std::string(
                 R"j({"jsonrpc":"2.0","id":10,"result":[)j"
                 R"j({"position":{"line":1,"character":17},"label":[{"value":"#0000"},)j"
                 R"j({"value":" 474000 kHz*"},{"value":" 6900 kS/s*"},{"value":" 256-QAM*"}],)j"
                 R"j("paddingLeft":true},)j"
                 // Each field line 3 carries links to the number of line 2 that set it.
                 R"j({"position":{"line":2,"character":2},"label":[{"value":"#0065*"},)j"
                 R"j({"value":" 474000 kHz","tooltip":"carried over from line 2","location":)j"
                 R"j({"uri":"file:///l.txt","range":{"start":{"line":1,"character":0},)j"
                 R"j("end":{"line":1,"character":6}}}},)j"
                 R"j({"value":" 6900 kS/s","tooltip":"carried over from line 2","location":)j"
                 R"j({"uri":"file:///l.txt","range":{"start":{"line":1,"character":8},)j"
                 R"j("end":{"line":1,"character":12}}}},)j"
                 R"j({"value":" 256-QAM","tooltip":"carried over from line 2","location":)j"
                 R"j({"uri":"file:///l.txt","range":{"start":{"line":1,"character":14},)j"
                 R"j("end":{"line":1,"character":17}}}}],"paddingLeft":true}]})j"),
             std::string(
                 R"j({"jsonrpc":"2.0","id":11,"result":{"contents":{"kind":"plaintext","value":)j"
                 R"j("65: record index.\nWhy: below 1000 is a record index; the records after it count on from it.\n)j"
                 R"j(This line writes #0065* 474000 kHz 6900 kS/s 256-QAM (a * marks what it sets)."},)j"
                 R"j("range":{"start":{"line":2,"character":0},"end":{"line":2,"character":2}}}})j"),
             std::string(
                 R"j({"jsonrpc":"2.0","id":12,"result":[{"title":"Change 65, number 1 of line 3, to 64 (constellation size)","kind":"quickfix",)j"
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
      // GoogleTest takes only letters, digits and underscores in a test name, and each name must
      // be unique. "shutdown then exit: status 0" becomes "shutdown_then_exit__status_0", so two
      // names that differ in punctuation alone would clash.
      std::string name;
      for (char c : std::string(param_info.param.name)) {
        // The cast is needed because isalnum is undefined for a negative char.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// A request about a document that is not open is answered as for one with
// nothing to show: null or an empty list, as each method's result allows.
TEST(ServerTest, ARequestAboutADocumentNotOpenIsAnsweredEmpty) {
  // `result` is JSON text. A new request method that takes a document belongs in the list below,
  // with whichever of null and [] its result type uses for nothing.
  struct NotOpenCase {
    const char* method;
    const char* result;
  };
  const NotOpenCase cases[] = {
      {"textDocument/hover", "null"},
      {"textDocument/inlayHint", "[]"},
      {"textDocument/codeAction", "[]"},
      {"textDocument/documentSymbol", "[]"},
      {"textDocument/formatting", "null"},
      {"textDocument/rangeFormatting", "null"},
      {"textDocument/semanticTokens/full", "null"},
      {"textDocument/semanticTokens/full/delta", "null"},
      {"textDocument/semanticTokens/range", "null"},
      {"textDocument/definition", "null"},
      {"textDocument/codeLens", "[]"},
      {"textDocument/foldingRange", "[]"},
      {"textDocument/documentHighlight", "[]"},
      {"textDocument/completion", "[]"},
  };
  for (const NotOpenCase& c : cases) {
    SCOPED_TRACE(c.method);
    testing::FakeHost host;
    // One params object carries the members of all the methods at once, and each handler reads
    // those it needs. So no request here is refused for a missing member, and the answer depends
    // on the document alone. Another document is open, which shows that the server looks at the
    // URI.
    host.input =
        Frame(kInitialize) + Frame(Open("NAME = A\n474000\n")) +
        Frame(Request(2, c.method,
                      R"j({"textDocument":{"uri":"file:///other.txt"},)j"
                      R"j("position":{"line":0,"character":0},"range":{"start":)j"
                      R"j({"line":0,"character":0},"end":{"line":1,"character":0}},)j"
                      R"j("context":{"diagnostics":[]},"options":{},"previousResultId":"1"})j")) +
        Frame(kExit);
    programs::RunInspectProgram({"lsp"}, host);
    std::vector<Json> replies = Replies(host.out.text);
    // The three are initialize's reply, the diagnostics of the open document and the answer asked
    // for, so the answer is at index 2.
    ASSERT_EQ(replies.size(), 3u) << host.out.text;
    EXPECT_EQ(replies[2],
              Json::parse(R"j({"jsonrpc":"2.0","id":2,"result":)j" + std::string(c.result) + "}"));
  }
}

// The error message of each reply that is an error, in order.
std::vector<std::string> ErrorTexts(std::string_view out) {
  // Walks the frames in the way Replies does, but keeps the error messages that Replies erases.
  // Results and notifications are passed over, so an empty list means that nothing was refused.
  std::vector<std::string> texts;
  while (!out.empty()) {
    std::size_t blank = out.find("\r\n\r\n");
    std::size_t length = std::stoul(std::string(out.substr(16, blank - 16)));
    Json reply = Json::parse(out.substr(blank + 4, length));
    if (reply.contains("error")) {
      texts.push_back(reply["error"]["message"].get<std::string>());
    }
    out.remove_prefix(blank + 4 + length);
  }
  return texts;
}

TEST(ServerParamsTest, ABadParameterIsNamedWithWhatItShouldBe) {
  // `said` is the whole message, not a part of it, so it pins both the path to the member and the
  // description of what was wanted.
  struct ParamsCase {
    std::string method;
    std::string params;
    std::string said;
  };
  // A missing member is reported in the same words as one of the wrong type: hover without a
  // position says it should be an object. The path ends at the first member that does not fit, so
  // a string for textDocument is named itself, and not its uri. Negative numbers are refused along
  // with text, as positions count from 0.
  const ParamsCase cases[] = {
      {"textDocument/hover", R"j({"textDocument":{"uri":7},"position":{"line":0,"character":0}})j",
       "params.textDocument.uri should be a string"},
      {"textDocument/hover", R"j({"textDocument":"file:///l.txt"})j",
       "params.textDocument should be an object"},
      {"textDocument/hover", R"j({"textDocument":{"uri":"file:///l.txt"}})j",
       "params.position should be an object"},
      {"textDocument/hover",
       R"j({"textDocument":{"uri":"file:///l.txt"},"position":{"line":-1,"character":0}})j",
       "params.position.line should be an integer from 0"},
      {"textDocument/inlayHint",
       R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":{"line":0,"character":0}}})j",
       "params.range.end should be an object"},
      {"textDocument/codeAction",
       R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":{"line":0,"character":"a"},)j"
       R"j("end":{"line":0,"character":0}}})j",
       "params.range.start.character should be an integer from 0"},
      {"textDocument/documentSymbol", "[]", "params should be an object"},
  };
  for (const ParamsCase& c : cases) {
    SCOPED_TRACE(c.method + " " + c.params);
    testing::FakeHost host;
    host.input = Frame(kInitialize) + Frame(Open("NAME = A\n")) +
                 Frame(Request(2, c.method, c.params)) + Frame(kExit);
    programs::RunInspectProgram({"lsp"}, host);
    std::vector<std::string> said = ErrorTexts(host.out.text);
    // Opening the document and exit are notifications and get no error, so the one message must be
    // the request's.
    ASSERT_EQ(said.size(), 1u) << host.out.text;
    EXPECT_EQ(said[0], c.said);
  }
  // A notification is checked whole too: a bad change is said nowhere, and
  // no part of it is applied.
  testing::FakeHost host;
  // The first entry is good and would rename the table to B. The second has a start without a
  // character and no end. OnDidChange reads all the entries before it applies one, so the name
  // must still be A when the symbols are asked for.
  host.input =
      Frame(kInitialize) + Frame(Open("NAME = A\n474000\n")) +
      Frame(Change(2, R"j([{"text":"NAME = B\n"},{"range":{"start":{"line":0}},"text":""}])j")) +
      Frame(Request(3, "textDocument/documentSymbol", kDocumentParam.data() + std::string("}"))) +
      Frame(kExit);
  programs::RunInspectProgram({"lsp"}, host);
  EXPECT_THAT(host.out.text, HasSubstr(R"("name":"A")"));
  EXPECT_THAT(host.out.text, ::testing::Not(HasSubstr(R"("name":"B")")));
  // The JSON library starts its exception texts with this word, so its presence would mean that a
  // raw exception had reached the client in place of the server's own wording.
  EXPECT_THAT(host.out.text, ::testing::Not(HasSubstr("json.exception")));
}

TEST(ServerParamsTest, InitializeParamsNamedWhenItIsTheFirstMessage) {
  testing::FakeHost host;
  // The bad params have to be reported as such, not as a request made before initialize, which
  // would carry another message.
  host.input =
      Frame(R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":7})j") + Frame(kExit);
  programs::RunInspectProgram({"lsp"}, host);
  EXPECT_EQ(ErrorTexts(host.out.text), std::vector<std::string>{"params should be an object"});
}

// Quick fixes for what the range asked touches, or what the context names.
TEST(ServerCodeActionTest, FixesOfTheProblemsAskedAbout) {
  // An empty `titles` means that the request succeeds with no action, which is not the same as an
  // error.
  struct ActionCase {
    const char* name;
    std::string range;    // "start line, character, end line, character"
    std::string context;  // the context's diagnostics
    std::vector<std::string> titles;
  };
  // Returns a complete JSON object with start and end, lines and characters counted from 0. The
  // last two braces close the end and the range itself.
  auto range = [](int a, int b, int c, int d) {
    return R"j({"start":{"line":)j" + std::to_string(a) + R"j(,"character":)j" + std::to_string(b) +
           R"j(},"end":{"line":)j" + std::to_string(c) + R"j(,"character":)j" + std::to_string(d) +
           "}}";
  };
  const std::string kThird = "Change 65, number 3 of line 2, to 64 (constellation size)";
  const std::string kSecond = "Change 65, number 2 of line 2, to 64 (constellation size)";
  const std::string kName = "Remove line 3, a second NAME line";
  // On "113000, 65, 65" the first 65 covers characters 8 to 10 and the second 12 to 14, so a
  // cursor at 9 or 13 touches just one. In the last case the range touches no problem and the
  // context decides. Its first entry has the code and the exact range 2:0 to 2:4 of the second
  // name, so it matches. The other ends at 9 instead of 10, so it does not, although its code is
  // right.
  const ActionCase cases[] = {
      {"the cursor on the second 65", range(1, 13, 1, 13), "[]", {kThird}},
      {"the cursor on the first 65", range(1, 9, 1, 9), "[]", {kSecond}},
      {"the cursor on 113000", range(1, 2, 1, 2), "[]", {}},
      {"the whole line", range(1, 0, 1, 14), "[]", {kSecond, kThird}},
      {"the whole document", range(0, 0, 3, 0), "[]", {kSecond, kThird, kName}},
      {"elsewhere, but the context names one",
       range(0, 0, 0, 0),
       R"j([{"range":)j" + range(2, 0, 2, 4) +
           R"j(,"code":"second-name","message":"x"},{"range":)j" + range(1, 8, 1, 9) +
           R"j(,"code":"index-not-constellation","message":"a range that is none"}])j",
       {kName}},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    host.input = Frame(kInitialize) + Frame(Open("NAME = A\n113000, 65, 65\nNAME = B\n")) +
                 Frame(Request(2, "textDocument/codeAction",
                               R"j({"textDocument":{"uri":"file:///l.txt"},"range":)j" + c.range +
                                   R"j(,"context":{"diagnostics":)j" + c.context + "}}")) +
                 Frame(kExit);
    programs::RunInspectProgram({"lsp"}, host);
    std::vector<Json> replies = Replies(host.out.text);
    ASSERT_EQ(replies.size(), 3u) << host.out.text;
    // Titles are compared in order, so the fixes must come in the order of the document.
    std::vector<std::string> titles;
    for (const Json& action : replies[2]["result"]) {
      titles.push_back(action["title"]);
    }
    EXPECT_EQ(titles, c.titles);
  }
}

// A code action names its problem's diagnostic exactly as publishDiagnostics
// sent it, as clients match the two: the same members in the same order,
// the related place included.
TEST(ServerCodeActionTest, AFixNamesTheDiagnosticAsPublished) {
  testing::FakeHost host;
  // The third line repeats the frequency of the second, a warning that points to another place and
  // so brings relatedInformation with it. The name holds a two-byte and a four-byte character, so
  // the text of the messages is not plain ASCII.
  host.input =
      Frame(kInitialize) +
      Frame(Open("NAME = Caf\xC3\xA9 \xF0\x9F\x93\xBA\n474000, 6900, 256\n474000, 6900, 256\n")) +
      Frame(Request(2, "textDocument/codeAction",
                    R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":)j"
                    R"j({"line":2,"character":0},"end":{"line":2,"character":0}},)j"
                    R"j("context":{"diagnostics":[]}})j")) +
      Frame(kExit);
  programs::RunInspectProgram({"lsp"}, host);
  // Read with analysis::Json and not through Replies, because this file's own Json does not keep
  // the order of members, which is what is being checked.
  std::vector<analysis::Json> replies;
  for (std::string_view out = host.out.text; !out.empty();) {
    std::size_t blank = out.find("\r\n\r\n");
    std::size_t length = std::stoul(std::string(out.substr(16, blank - 16)));
    replies.push_back(analysis::Json::parse(out.substr(blank + 4, length)));
    out.remove_prefix(blank + 4 + length);
  }
  ASSERT_EQ(replies.size(), 3u) << host.out.text;
  const analysis::Json& published = replies[1]["params"]["diagnostics"];
  const analysis::Json& actions = replies[2]["result"];
  ASSERT_EQ(actions.size(), 1u) << host.out.text;
  const analysis::Json& named = actions[0]["diagnostics"][0];
  // Makes sure that the example still covers the related place. Without it the comparison below
  // could pass on a simpler diagnostic.
  EXPECT_TRUE(named.contains("relatedInformation")) << named.dump();
  EXPECT_NE(std::find(published.begin(), published.end(), named), published.end());
  EXPECT_THAT(host.out.text, HasSubstr(named.dump()));
}

// A channel moved off the line-up's raster: the warning reaches the editor
// with the fix that moves it back.
TEST(ServerCodeActionTest, AChannelOffTheLineupsRasterIsMovedBack) {
  testing::FakeHost host;
  // The channels up to 506000 are 8000 apart, but 515000 comes 9000 after the last. The step puts
  // it at 514000, which is the value the fix must offer. The lone numbers are frequencies, being
  // far above the record indexes, and carry the other fields over.
  host.input =
      Frame(kInitialize) +
      Frame(Open("NAME = A\n474000, 6900, 256\n482000\n490000\n498000\n506000\n515000\n")) +
      Frame(Request(2, "textDocument/codeAction",
                    R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":)j"
                    R"j({"line":6,"character":0},"end":{"line":6,"character":0}},)j"
                    R"j("context":{"diagnostics":[]}})j")) +
      Frame(kExit);
  programs::RunInspectProgram({"lsp"}, host);
  std::vector<Json> replies = Replies(host.out.text);
  ASSERT_EQ(replies.size(), 3u) << host.out.text;
  const Json& published = replies[1]["params"]["diagnostics"];
  ASSERT_EQ(published.size(), 1u) << host.out.text;
  EXPECT_EQ(published[0]["code"], "off-lineup-raster");
  const Json& actions = replies[2]["result"];
  ASSERT_EQ(actions.size(), 1u) << host.out.text;
  EXPECT_EQ(actions[0]["title"], "Change 515000 on line 7 to 514000 (the line-up's raster)");
  EXPECT_EQ(actions[0]["edit"]["changes"]["file:///l.txt"][0]["newText"], "514000");
}

// `text` with the edits of a formatting reply applied, as an editor applies
// them: every range read in the text before any edit.
std::string Applied(std::string text, const Json& edits) {
  // Byte offsets into the original text, end exclusive, with the text to put there.
  struct Replace {
    std::size_t start;
    std::size_t end;
    std::string text;
  };
  std::vector<Replace> replaces;
  // All offsets are worked out before the text changes. The index describes the original text and
  // would not fit once an edit had been made.
  LineIndex index(text);
  for (const Json& edit : edits) {
    const Json& range = edit["range"];
    // Reply positions count UTF-16 units, while std::string counts bytes, so on a line with é
    // before the edit the two differ by one.
    auto offset = [&](const Json& at) {
      return index.ToOffset({at["line"].get<std::uint64_t>(), at["character"].get<std::uint64_t>()},
                            Encoding::kUtf16);
    };
    replaces.push_back({offset(range["start"]), offset(range["end"]), edit["newText"]});
  }
  // Edits are applied from the last to the first, so that a replacement of another length does not
  // move the offsets still to be used. With edits at 5 and 20, the one at 20 goes first and 5
  // stays right. This needs edits that do not overlap, as LSP demands of a server.
  std::sort(replaces.begin(), replaces.end(),
            [](const Replace& a, const Replace& b) { return a.start > b.start; });
  for (const Replace& r : replaces) {
    text.replace(r.start, r.end - r.start, r.text);
  }
  return text;
}

// Formatting and range formatting edit the text the editor holds into the
// layout of format: in its form on disk, and only the lines asked for.
TEST(ServerFormattingTest, TheEditsGiveTheLayoutOfFormat) {
  // Starts with a comma, as it is appended as one more member to params that are still open. An
  // empty string in its place leaves params without a range.
  auto range = [](int a, int b, int c, int d) {
    return R"j(,"range":{"start":{"line":)j" + std::to_string(a) + R"j(,"character":)j" +
           std::to_string(b) + R"j(},"end":{"line":)j" + std::to_string(c) + R"j(,"character":)j" +
           std::to_string(d) + "}}";
  };
  struct FormatCase {
    const char* name;
    std::string on_disk;  // the file's bytes, if any
    std::string sent;     // the text the editor sends
    std::string range;    // for range formatting
    std::string formatted;
  };
  // Formatting one line still aligns it with the whole document. The widest second number is 6900,
  // with four digits, so 64 gets two blanks of padding after the usual one and 1 gets three, even
  // where the line with 6900 is not itself changed.
  const std::string three = "474000,6900\n113000,64\n482000,1\n";
  const FormatCase cases[] = {
      {"no file", "", "NAME=Net\n474000,6900\n482000 ; x\n", "",
       "NAME = Net\n474000, 6900\n482000        ; x\n"},
      // The editor drops the mark and sends é as two bytes: chantab reads
      // one, and the first line, with the mark, is kept.
      {"a byte-order mark, Latin-1, CR LF", "\xEF\xBB\xBFNAME=Caf\xE9\n474000,6900 ; \xE9t\xE9\r\n",
       "NAME=Caf\xC3\xA9\n474000,6900 ; \xC3\xA9t\xC3\xA9\r\n", "",
       "NAME=Caf\xC3\xA9\n474000, 6900  ; \xC3\xA9t\xC3\xA9\r\n"},
      {"Latin-1, an edit after a character", "name=Caf\xE9 ; x\n", "name=Caf\xC3\xA9 ; x\n", "",
       "NAME = Caf\xC3\xA9  ; x\n"},
      {"whole lines: the line the range ends at the start of stays", "", three, range(1, 0, 2, 0),
       "474000,6900\n113000,   64\n482000,1\n"},
      {"lines that the range touches", "", three, range(1, 3, 2, 1),
       "474000,6900\n113000,   64\n482000,    1\n"},
      {"an empty range: its line", "", three, range(2, 2, 2, 2),
       "474000,6900\n113000,64\n482000,    1\n"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    // Without bytes on disk no file exists on the host, and the text is taken in the form it was
    // sent.
    if (!c.on_disk.empty()) {
      host.files["/d/l.txt"] = c.on_disk;
    }
    // The range alone selects the method: a case with an empty range formats the whole document.
    std::string method =
        c.range.empty() ? "textDocument/formatting" : "textDocument/rangeFormatting";
    // The third request asks about a document that was never opened, in the same session as one
    // that was, and must get null and not an empty list of edits.
    host.input =
        Frame(kInitialize) +
        Frame(R"j({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)j"
              R"j({"uri":"file:///d/l.txt","languageId":"chantab","version":1,"text":)j" +
              Json(c.sent).dump() + "}}}") +
        Frame(Request(2, method,
                      R"j({"textDocument":{"uri":"file:///d/l.txt"},"options":{"tabSize":4,)j"
                      R"j("insertSpaces":true})j" +
                          c.range + "}")) +
        Frame(Request(3, "textDocument/formatting",
                      R"j({"textDocument":{"uri":"file:///d/none.txt"},"options":{}})j")) +
        Frame(kExit);
    programs::RunInspectProgram({"lsp"}, host);
    std::vector<Json> replies = Replies(host.out.text);
    // Diagnostics are notifications without an id and vary with the case. Dropping them leaves the
    // replies to initialize, to the request under test and to the one about the unknown document,
    // at indexes 0 to 2.
    std::erase_if(replies, [](const Json& reply) { return !reply.contains("id"); });
    ASSERT_EQ(replies.size(), 3u) << host.out.text;
    // The edits are applied to the text the editor sent, not to the bytes on disk, because the
    // client's positions refer to the former.
    EXPECT_EQ(Applied(c.sent, replies[1]["result"]), c.formatted) << replies[1].dump();
    EXPECT_EQ(replies[2], Json::parse(R"j({"jsonrpc":"2.0","id":3,"result":null})j"));
  }
}

// Editors that do work for each edit (Neovim 0.7 sends each back as a
// change) get few: one where every line changes, one for each block of
// changed lines, and applied they give format's layout.
TEST(ServerFormattingTest, FewEditsForManyChangedLines) {
  std::string every_line = "NAME=Net\n";
  std::string blocks = "NAME = Net\n";
  // The frequencies run from 114000 to 826000 and start again after 90 lines. In `every_line` each
  // record lacks the blank after the comma and ends in a non-ASCII comment. In `blocks` the six
  // lines written with a bare comma are the ones to change, and the long stretch between them must
  // keep the two edits apart.
  for (int k = 0; k < 5000; ++k) {
    every_line += std::to_string(114000 + 8000 * (k % 90)) + ",6900 ;\xC3\xA9\n";
    // Lines 2 to 4 and 4,000 to 4,002 of the file change.
    blocks += std::to_string(114000 + 8000 * (k % 90)) +
              (k < 3 || (k >= 3998 && k < 4001) ? "," : ", ") + "6900\n";
  }
  struct ManyCase {
    const char* name;
    std::string sent;
    std::size_t edits;
  };
  const ManyCase cases[] = {{"every line", every_line, 1}, {"two blocks", blocks, 2}};
  for (const ManyCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    host.input = Frame(kInitialize) + Frame(Open(c.sent)) +
                 Frame(Request(2, "textDocument/formatting",
                               R"j({"textDocument":{"uri":"file:///l.txt"},"options":{}})j")) +
                 Frame(kExit);
    programs::RunInspectProgram({"lsp"}, host);
    // Points into `replies`, which therefore has to be a variable that outlives the loop. It stays
    // null when no reply has the id 2, and the assertion below catches that.
    const Json* edits = nullptr;
    std::vector<Json> replies = Replies(host.out.text);
    for (const Json& reply : replies) {
      // Notifications have no id and read as 0, which no request here uses.
      if (reply.value("id", 0) == 2) {
        edits = &reply["result"];
      }
    }
    ASSERT_NE(edits, nullptr);
    EXPECT_EQ(edits->size(), c.edits);
    // The format command, run on the same bytes on a host of its own, supplies the expected text.
    // The layout is thus not repeated here, and the editor and the command cannot drift apart
    // unnoticed.
    testing::FakeHost format;
    format.files["/l.txt"] = c.sent;
    programs::RunInspectProgram({"format", "/l.txt"}, format);
    // If format had nothing to change, an edit that does nothing would pass the comparison below.
    ASSERT_NE(format.out.text, c.sent);
    EXPECT_EQ(Applied(c.sent, *edits), format.out.text);
  }
}

// A burst of messages already waiting: each document analysed and published
// once, at its newest version; requests in between see the newest text.
TEST(ServerBurstTest, ChangesWaitingArePublishedOnceAtTheNewestVersion) {
  testing::FakeHost host;
  host.read_chunk = std::size_t{1} << 20;  // everything is there at the first read
  host.input = Frame(kInitialize) + Frame(Open("NAME = A\n474000\n"));
  for (int version = 2; version <= 51; ++version) {
    host.input += Frame(Change(version, R"j([{"range":{"start":{"line":1,"character":0},)j"
                                        R"j("end":{"line":1,"character":99}},"text":")j" +
                                            std::to_string(474000 + version) + "x\"}]"));
  }
  host.input += Frame(Request(2, "textDocument/hover",
                              R"j({"textDocument":{"uri":"file:///l.txt"},)j"
                              R"j("position":{"line":0,"character":0}})j"));
  EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 1);  // the input ends without exit
  std::vector<Json> replies = Replies(host.out.text);
  // Just initialize, hover and one publish: the open and the 50 changes give no messages of their
  // own. Hover comes first, as requests are answered while messages are still waiting and
  // diagnostics go out once none are.
  ASSERT_EQ(replies.size(), 3u) << host.out.text;
  EXPECT_EQ(replies[1]["id"], 2);
  EXPECT_EQ(replies[2]["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(replies[2]["params"]["version"], 51);
  EXPECT_EQ(replies[2]["params"]["diagnostics"][0]["message"],
            "\"474051x\" is not an integer (conversion error)");
}

// The last change and shutdown sent together, as a script or a closing
// editor does: the diagnostics still go out, before shutdown's reply.
TEST(ServerBurstTest, WaitingDiagnosticsGoOutBeforeShutdownsReply) {
  testing::FakeHost host;
  host.read_chunk = std::size_t{1} << 20;
  // The open and the change are both still waiting when shutdown is read. Version 1 is never
  // published, and version 2 must go out at once, as after shutdown the client expects no more of
  // it.
  host.input = Frame(kInitialize) + Frame(Open("NAME = A\n474000\n")) +
               Frame(Change(2, R"j([{"text":"NAME = A\n6900 6875\n"}])j")) +
               Frame(Request(2, "shutdown", "null")) + Frame(kExit);
  EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 0);
  std::vector<Json> replies = Replies(host.out.text);
  // The order is the point: initialize's reply, then the diagnostics of version 2, then shutdown's
  // reply.
  ASSERT_EQ(replies.size(), 3u) << host.out.text;
  EXPECT_EQ(replies[1]["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(replies[1]["params"]["version"], 2);
  EXPECT_EQ(replies[2]["id"], 2);
}

TEST(ServerBurstTest, WhenNothingWaitsEachChangeIsPublished) {
  testing::FakeHost host;
  // The host's read chunk is left as it is, so that between two messages the server finds none
  // waiting and publishes. This is the counterpart of the burst above, with the same kind of
  // input.
  host.input = Frame(kInitialize) + Frame(Open("NAME = A\n")) +
               Frame(Change(2, R"j([{"text":"NAME = B\n"}])j")) +
               Frame(Change(3, R"j([{"text":"NAME = C\n"}])j"));
  // The input ends without an exit notification, which counts as a failure even though every
  // message was handled.
  EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 1);
  std::vector<Json> replies = Replies(host.out.text);
  ASSERT_EQ(replies.size(), 4u) << host.out.text;
  // Reply 0 is initialize's, so the publish of version k is found at index k.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(replies[static_cast<std::size_t>(k)]["params"]["version"], k);
  }
}

// Of more problems than an editor can show, every error and the warnings
// nearest the last edit are published, and one diagnostic says how many
// more there are.
TEST(ServerManyProblemsTest, TheNearestToTheEditAndHowManyMore) {
  // A channel every kHz: each overlaps the one before it (2,999 warnings),
  // and a conversion error on the last line.
  std::string text = "NAME = N\n";
  for (int k = 0; k < 3000; ++k) {
    text += std::to_string(50000 + k) + "\n";
  }
  // Differs from the opened text in its very last token alone. It is sent as a full replacement,
  // so the server has to find out by comparing where the edit was.
  std::string edited = text + "7x\n";
  text += "7y\n";
  testing::FakeHost host;
  // The first change inserts an empty text at the top, which puts the last edit there without
  // altering anything. The second moves it to the bottom. The error stays in every publish,
  // however far from the edit it is.
  host.input = Frame(kInitialize) + Frame(Open(text)) +
               Frame(Change(2, R"j([{"range":{"start":{"line":1,"character":0},)j"
                               R"j("end":{"line":1,"character":0}},"text":""}])j")) +
               Frame(Change(3, R"j([{"text":)j" + Json(edited).dump() + "}]")) + Frame(kShutdown) +
               Frame(kExit);
  EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 0);
  // Per publish: the lines of the first and last warning, the errors' lines
  // and the message of the one that says how many more.
  std::vector<std::string> said;
  for (const Json& reply : Replies(host.out.text)) {
    if (reply.value("method", "") != "textDocument/publishDiagnostics") {
      continue;
    }
    std::vector<std::uint64_t> warnings;
    std::string errors;
    std::string more;
    for (const Json& diagnostic : reply["params"]["diagnostics"]) {
      std::uint64_t line = diagnostic["range"]["start"]["line"];
      // Tested before the severity, so that this diagnostic is counted neither as an error nor as
      // a warning. It belongs to no line of its own and is put on the first.
      if (diagnostic["code"] == "more-problems") {
        more = diagnostic["message"];
        EXPECT_EQ(line, 0u);
      } else if (diagnostic["severity"] == 1) {
        errors += " " + std::to_string(line);
      } else {
        warnings.push_back(line);
      }
    }
    // That is 1999 warnings, one error and the diagnostic that counts the rest: 2000 of the 3000
    // problems are shown, and 1000 are left out.
    EXPECT_EQ(reply["params"]["diagnostics"].size(), 2001u);
    EXPECT_TRUE(std::is_sorted(warnings.begin(), warnings.end()));
    said.push_back(std::to_string(warnings.size()) + " warnings, lines " +
                   std::to_string(warnings.front()) + " to " + std::to_string(warnings.back()) +
                   "; errors" + errors + "; " + more);
  }
  const std::string more =
      "1000 more problems of 3000 are not shown, those farthest from the last edit: "
      "chantab-inspect check lists them all";
  EXPECT_EQ(said, (std::vector<std::string>{
                      "1999 warnings, lines 2 to 2000; errors 3001; " + more,  // the open: the top
                      "1999 warnings, lines 2 to 2000; errors 3001; " + more,
                      "1999 warnings, lines 1002 to 3000; errors 3001; " + more,
                  }));
}

TEST(ServerClientProcessTest, TheServerEndsWhenTheClientsProcessHasEnded) {
  // `process_id` is JSON text, so that null can be sent, and `ended` says whether the host reports
  // process 4242 as gone.
  struct ProcessCase {
    const char* name;
    std::string process_id;
    bool ended;
    int status;
    std::string said;
  };
  // In the last case 4242 has ended, but the client named no process, so the server must not look
  // for one and ends in the usual way.
  const ProcessCase cases[] = {
      {"ended", "4242", true, 1, "chantab-inspect: lsp: the client's process 4242 has ended\n"},
      {"running", "4242", false, 0, ""},
      {"none given", "null", true, 0, ""},
  };
  for (const ProcessCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    if (c.ended) {
      host.ended_processes.insert(4242);
    }
    host.input = Frame(R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":)j"
                       R"j({"processId":)j" +
                       c.process_id + R"j(,"capabilities":{}}})j") +
                 Frame(kShutdown) + Frame(kExit);
    // All cases send shutdown and exit, which would give status 0. A status of 1 therefore shows
    // that the server stopped before it got to them.
    EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), c.status);
    EXPECT_EQ(host.err.text, c.said);
  }
}

// What check says of the fake host's file, as "severity: message".
std::vector<std::string> CheckSays(testing::FakeHost& host, const std::string& path) {
  // The check runs on a second host with a copy of the files, so that its output does not mix with
  // that of the server.
  testing::FakeHost checker;
  checker.files = host.files;
  programs::RunInspectProgram({"check", path}, checker);
  std::vector<std::string> said;
  std::string_view out = checker.out.text;
  // Takes one line per round and drops it with its line end afterwards. `end` is declared in the
  // loop's head because both the condition and the step use it. A last line without a line end
  // would not be looked at.
  for (std::size_t end; (end = out.find('\n')) != std::string_view::npos;
       out.remove_prefix(end + 1)) {
    std::string_view line = out.substr(0, end);
    // The first two characters, the colon and blank, serve to find the severity and are cut from
    // the result: "PATH...: error: TEXT" becomes "error: TEXT". Lines that do not start with the
    // path, such as a summary, are passed over.
    for (std::string_view severity : {": error: ", ": warning: "}) {
      if (std::size_t at = line.find(severity); line.starts_with(path) && at != line.npos) {
        said.push_back(std::string(severity.substr(2)) +
                       std::string(line.substr(at + severity.size())));
      }
    }
  }
  return said;
}

// A file: document is analysed as the bytes chantab reads from its file: the
// byte-order mark kept, Latin-1 kept, though the editor sends UTF-8 without
// the mark.
TEST(ServerFileFormTest, DiagnosticsAreThoseOfCheckOnTheFile) {
  // The same 40 letters take 80 bytes in UTF-8 and 40 in Latin-1. With a limit of 64 bytes for a
  // name, the form alone decides whether it is too long.
  std::string e_acute_40;
  std::string latin1_40;
  for (int i = 0; i < 40; ++i) {
    e_acute_40 += "\xC3\xA9";
    latin1_40 += '\xE9';
  }
  struct FormCase {
    const char* name;
    std::string uri;
    std::string path;     // where the file is on the fake host, if anywhere
    std::string on_disk;  // its bytes
    std::string sent;     // the text the editor sends
    std::string range;    // of the last diagnostic, in UTF-16, if any
  };
  // The ranges are in the editor's units although the analysis is of the file's bytes. A name of
  // 80 é is 80 bytes in Latin-1, too long by 16, and its range is 7 to 87. Counted in the UTF-8
  // bytes that were sent, it would end at 167. The last case is the counterpart: the file is
  // UTF-8, so 40 letters do count as 80 bytes.
  const FormCase cases[] = {
      {"a byte-order mark", "file:///d/l.txt", "/d/l.txt", "\xEF\xBB\xBFNAME = A\n474000\n",
       "NAME = A\n474000\n", ""},
      {"Latin-1: 40 bytes, not 80", "file:///d/l.txt", "/d/l.txt",
       "NAME = " + latin1_40 + "\n474000\n", "NAME = " + e_acute_40 + "\n474000\n", ""},
      {"Latin-1 in a token", "file:///d/l.txt", "/d/l.txt", "NAME = A\n\xE9\xE9, 12a\n",
       "NAME = A\n\xC3\xA9\xC3\xA9, 12a\n", "1:0-1:2"},
      {"Latin-1, a name too long", "file:///d/l.txt", "/d/l.txt",
       "NAME = " + latin1_40 + latin1_40 + "\n", "NAME = " + e_acute_40 + e_acute_40 + "\n",
       "0:7-0:87"},
      {"a path with an escaped blank", "file:///d/a%20b.txt", "/d/a b.txt",
       "\xEF\xBB\xBFNAME = A\n", "NAME = A\n", ""},
      {"UTF-8 as sent", "file:///d/l.txt", "/d/l.txt", "NAME = " + e_acute_40 + "\n474000\n",
       "NAME = " + e_acute_40 + "\n474000\n", ""},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    // The path is given apart from the URI, because the server has to decode the latter: %20 in
    // the URI is a blank in the name of the file.
    host.files[c.path] = c.on_disk;
    host.input =
        Frame(kInitialize) +
        Frame(R"j({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)j"
              R"j({"uri":")j" +
              c.uri + R"j(","languageId":"chantab","version":1,"text":)j" + Json(c.sent).dump() +
              "}}}") +
        Frame(kExit);
    programs::RunInspectProgram({"lsp"}, host);
    std::vector<Json> replies = Replies(host.out.text);
    ASSERT_EQ(replies.size(), 2u) << host.out.text;
    std::vector<std::string> published;
    for (const Json& diagnostic : replies[1]["params"]["diagnostics"]) {
      // LSP's severity 1 is an error. Everything else is taken for a warning, to match the two
      // kinds that CheckSays collects.
      published.push_back(std::string(diagnostic["severity"] == 1 ? "error: " : "warning: ") +
                          diagnostic["message"].get<std::string>());
    }
    // Compared in order and in full, so the editor may show neither more nor less than the command
    // does.
    EXPECT_EQ(published, CheckSays(host, c.path));

    // An empty range in a case means that only the messages are compared.
    if (!c.range.empty()) {
      const Json& range = replies[1]["params"]["diagnostics"].back()["range"];
      EXPECT_EQ(std::to_string(range["start"]["line"].get<int>()) + ":" +
                    std::to_string(range["start"]["character"].get<int>()) + "-" +
                    std::to_string(range["end"]["line"].get<int>()) + ":" +
                    std::to_string(range["end"]["character"].get<int>()),
                c.range);
    }
  }
}

// The text as the editor sends it when no file can be read: another scheme,
// another machine, no such file.
TEST(ServerFileFormTest, WithoutAFileTheTextIsReadAsSent) {
  for (const char* uri : {"untitled:l.txt", "file://elsewhere/d/l.txt", "file:///d/none.txt"}) {
    SCOPED_TRACE(uri);
    testing::FakeHost host;
    // The file exists in all three cases and has a byte-order mark, so that reading it by mistake
    // would change how the text is analysed. The second URI has the very same path but names
    // another machine, so the path alone must not be enough.
    host.files["/d/l.txt"] = "\xEF\xBB\xBFNAME = A\n";
    host.input =
        Frame(kInitialize) +
        Frame(R"j({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)j"
              R"j({"uri":")j" +
              std::string(uri) + R"j(","version":1,"text":"NAME = A\n"}}})j") +
        Frame(kExit);
    programs::RunInspectProgram({"lsp"}, host);
    EXPECT_THAT(host.out.text, HasSubstr(R"("diagnostics":[])"));
  }
}

// At a save the file is read again: saved in another form, the text is read
// in that one.
TEST(ServerFileFormTest, ASaveReadsTheFormAgain) {
  testing::FakeHost host;
  // The server is driven directly, without frames or a program around it, because the file has to
  // change between two messages. Here the test decides when to call Publish, which the program
  // otherwise does when no message is waiting.
  Server server(&host.Files());
  server.Take(kInitialize);
  // 33 × é: 33 bytes in Latin-1, 66 in UTF-8, where 64 fit.
  std::string text = "NAME = ";
  for (int i = 0; i < 33; ++i) {
    text += "\xC3\xA9";
  }
  // Latin-1 on disk while the editor holds UTF-8: the name counts as 33 bytes, which fit, so the
  // first publish is empty.
  host.files["/d/l.txt"] = "NAME = " + std::string(33, '\xE9');
  server.Take(R"j({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)j"
              R"j({"uri":"file:///d/l.txt","version":1,"text":)j" +
              Json(text).dump() + "}}}");
  std::string save =
      R"j({"jsonrpc":"2.0","method":"textDocument/didSave","params":{"textDocument":{"uri":"file:///d/l.txt"}}})j";
  std::vector<std::string> published = server.Publish();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_THAT(published[0], HasSubstr(R"("diagnostics":[])"));
  host.files["/d/l.txt"] = text;  // saved as UTF-8 now
  // The notification carries no text, and the editor's text has not changed. What makes the
  // document count as changed is the save, after which the name is 66 bytes long.
  server.Take(save);
  published = server.Publish();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_THAT(published[0], HasSubstr("name-too-long"));
  // Publish hands out each change once. A second call without a message in between has nothing to
  // send.
  EXPECT_TRUE(server.Publish().empty());  // nothing changed since
}

TEST(ServerFramingTest, ABadFrameEndsTheServerWithAMessage) {
  // `input` is given as raw bytes, since Frame would only build valid headers.
  struct FrameCase {
    const char* name;
    std::string input;
    std::string said;
  };
  // After a bad header there is no telling where the next message starts, so the server stops with
  // a message on standard error and does not skip ahead. The largest length allowed, 268435456, is
  // 256 MiB.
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
    EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 1);
    EXPECT_EQ(host.err.text, c.said);
  }
  testing::FakeHost host;
  // A wrong command line gives status 2, which keeps it apart from the 1 of a session that ended
  // badly.
  EXPECT_EQ(programs::RunInspectProgram({"lsp", "file.txt"}, host), 2);
  EXPECT_THAT(host.err.text, HasSubstr("lsp: no operand is taken"));
}

// The channel plan from the client's settings: at the start, then changed,
// each change publishing every document anew.
TEST(ServerSettingsTest, ThePlanComesFromTheSettings) {
  // The options are JSON text and hold the plan at their top level, without a section around it.
  auto initialize = [](std::string_view options) {
    return R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},)j"
           R"j("initializationOptions":)j" +
           std::string(options) + "}}";
  };
  // The settings are passed on as they are, so a case can send them with their "chantab" section
  // or without it.
  auto configure = [](std::string_view settings) {
    return R"j({"jsonrpc":"2.0","method":"workspace/didChangeConfiguration","params":)j"
           R"j({"settings":)j" +
           std::string(settings) + "}}";
  };
  // Per publish, the codes of its diagnostics; a message shown as "shown: TEXT".
  auto said = [](const std::string& out) {
    // Turns the output into one line per message of interest, in order, and leaves out the
    // replies. Codes are joined with blanks, so a publish without diagnostics gives "published: "
    // with nothing after it.
    std::vector<std::string> lines;
    for (const Json& reply : Replies(out)) {
      std::string method = reply.value("method", "");
      if (method == "textDocument/publishDiagnostics") {
        std::string codes;
        for (const Json& diagnostic : reply["params"]["diagnostics"]) {
          codes += (codes.empty() ? "" : " ") + diagnostic["code"].get<std::string>();
        }
        lines.push_back("published: " + codes);
      } else if (method == "window/showMessage") {
        lines.push_back("shown: " + reply["params"]["message"].get<std::string>());
      }
    }
    return lines;
  };
  // 490100 is 100 kHz away from 490000 and is reported under the plans eu and us alike. Without a
  // plan nothing is said about it, so the code shows whether a plan is in force.
  const std::string kOffEurope = "NAME = N\n490100\n";
  struct SettingsCase {
    const char* name;
    std::string document;
    std::vector<std::string> sent;  // after the open
    std::string options;
    std::vector<std::string> said;
  };
  // A change of plan publishes again even if the diagnostics stay the same, as the last case
  // shows. A setting that changes nothing does not: "EU" then "eu" is one plan, so the second case
  // has no third line. An unknown name is reported and leaves no plan, hence the empty publish
  // after "mars". The 7 after it is reported too, but publishes nothing, since there was already
  // no plan.
  const SettingsCase cases[] = {
      {"a plan at the start, then none",
       kOffEurope,
       {configure(R"j({"chantab":{"plan":null}})j")},
       R"j({"plan":"eu"})j",
       {"published: off-raster", "published: "}},
      {"settings without their section, a plan that stays the same",
       kOffEurope,
       {configure(R"j({"plan":"EU"})j"), configure(R"j({"plan":"eu"})j")},
       "{}",
       {"published: ", "published: off-raster"}},
      {"a plan that no table holds",
       kOffEurope,
       {configure(R"j({"chantab":{"plan":"mars"}})j"), configure(R"j({"chantab":{"plan":7}})j")},
       R"j({"plan":"us"})j",
       {"published: off-raster",
        "shown: chantab: no channel plan is called \"mars\"; the plans: de, eu, us", "published: ",
        "shown: chantab: the setting \"plan\" takes a plan's name; the plans: de, eu, us"}},
      {"the document's own plan comes first",
       "; chantab-plan: de\nNAME = N\n113000\n",
       {configure(R"j({"plan":"us"})j")},
       R"j({"plan":"eu"})j",
       {"published: ", "published: "}},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeHost host;
    // The open comes before the changed settings, so there is a document to publish anew for each
    // of them.
    host.input = Frame(initialize(c.options)) + Frame(Open(c.document));
    for (const std::string& message : c.sent) {
      host.input += Frame(message);
    }
    host.input += Frame(kShutdown) + Frame(kExit);
    EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 0);
    EXPECT_EQ(said(host.out.text), c.said);
  }
}

// With a plan, a record's hint names its channel and still links each
// field the line carries to the line that set it.
TEST(ServerSettingsTest, AHintWithAChannelLinksWhatTheLineCarries) {
  testing::FakeHost host;
  host.input =
      Frame(R"j({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},)j"
            R"j("initializationOptions":{"plan":"eu"}}})j") +
      Frame(Open("NAME = N\n474000, 6900, 256\n65\n")) +
      Frame(Request(2, "textDocument/inlayHint",
                    R"j({"textDocument":{"uri":"file:///l.txt"},"range":{"start":)j"
                    R"j({"line":2,"character":0},"end":{"line":3,"character":0}}})j")) +
      Frame(kShutdown) + Frame(kExit);
  EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 0);
  // Set to the result inside `replies`, which must live on for the checks below. The diagnostics
  // arrive as well, so the reply is found by its id.
  const Json* hints = nullptr;
  std::vector<Json> replies = Replies(host.out.text);
  for (const Json& reply : replies) {
    if (reply.value("id", 0) == 2) {
      hints = &reply["result"];
    }
  }
  ASSERT_NE(hints, nullptr);
  ASSERT_EQ(hints->size(), 1u);
  const Json& label = (*hints)[0]["label"];
  ASSERT_TRUE(label.is_array()) << label.dump();
  // The star marks what the line sets itself, here the index, which has no link for that reason.
  EXPECT_EQ(label[0]["value"], "#0065*");
  // The channel's name is added to the part with the frequency, so the label keeps its parts and
  // each link stays with its field. The number fits the European UHF raster: (474000 - 306000) /
  // 8000 is 21.
  EXPECT_EQ(label[1]["value"], " 474000 kHz K21");
  EXPECT_EQ(label[1]["tooltip"], "carried over from line 2");
  EXPECT_EQ(label[3]["value"], " 256-QAM");
  EXPECT_EQ(label[3]["tooltip"], "carried over from line 2");
}

// Each item names the range it replaces, what was typed of it; none is
// offered where accepting it would change what the line is.
TEST(ServerCompletionTest, ItemsReplaceWhatWasTypedOfThem) {
  testing::FakeHost host;
  // Gives a framed request, ready to be appended. The line and character count from 0.
  auto at = [](int id, int line, int character) {
    return Frame(Request(id, "textDocument/completion",
                         R"j({"textDocument":{"uri":"file:///l.txt"},"position":{"line":)j" +
                             std::to_string(line) + R"j(,"character":)j" +
                             std::to_string(character) + "}}"));
  };
  // The four requests ask behind the typed "na", behind the 2 of a second number, before a number
  // and at the start of a comment. The ids 2 to 5 follow that order and are the keys used below.
  host.input = Frame(kInitialize) + Frame(Open("474000\n  na\n474000, 2\n; \xC3\xA9\n")) +
               at(2, 1, 4) + at(3, 2, 9) + at(4, 0, 0) + at(5, 3, 0) + Frame(kShutdown) +
               Frame(kExit);
  EXPECT_EQ(programs::RunInspectProgram({"lsp"}, host), 0);
  // Keyed by the request's id, so the checks do not depend on where the diagnostics fall among the
  // replies.
  std::map<int, Json> items;
  for (const Json& reply : Replies(host.out.text)) {
    // Completion's answers: initialize's result is an object too.
    if (reply.contains("id") && reply.contains("result") && reply["result"].is_object() &&
        reply["result"].contains("items")) {
      items[reply["id"].get<int>()] = reply["result"]["items"];
    }
  }
  // Builds the edit expected on one line as a value, so that a range off by one or an extra member
  // makes the comparison fail.
  auto edit = [](int line, int from, int to, std::string_view text) {
    return Json{{"range",
                 {{"start", {{"line", line}, {"character", from}}},
                  {"end", {{"line", line}, {"character", to}}}}},
                {"newText", text}};
  };
  // Looking up an id that got no answer inserts null, whose size is 0, so a missing reply fails
  // here too.
  ASSERT_EQ(items[2].size(), 1u) << items[2].dump();
  // The range starts at 2, behind the two blanks of the indent, so these stay. The typed letters
  // are lower case and are replaced, not completed, which is why the edit has to cover them.
  EXPECT_EQ(items[2][0]["textEdit"], edit(1, 2, 4, "NAME = "));
  EXPECT_FALSE(items[2][0].contains("insertText"));
  ASSERT_EQ(items[3].size(), 5u) << items[3].dump();
  for (const Json& item : items[3]) {
    // Only the 2 at character 8 is replaced, not the blank or the numbers before it, and each item
    // inserts just what its label shows.
    EXPECT_EQ(item["textEdit"], edit(2, 8, 9, item["label"].get<std::string>()));
  }
  // Compared with an empty array and not by size, since a request without an answer would leave
  // null, which also has size 0.
  EXPECT_EQ(items[4], Json::array()) << "before 474000";
  EXPECT_EQ(items[5], Json::array()) << "at the start of a comment line";
}

}  // namespace
}  // namespace chantab::lsp
