// The language server on whatever a client could send, chosen by the first
// byte: (0) the rest as the program's standard input, framed or not; (1) the
// rest as one message to a server that has a document open; (2) the rest as
// a document, every feature asked about every line, and the kinds of its
// bytes and its semantic tokens. Whatever the bytes: no crash, an exit
// status of 0 or 1, each reply a framed JSON text, every place a feature
// gives inside the document, and format's edits in order, apart, and giving
// format's layout when applied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/format.h"
#include "analysis/json.h"
#include "analysis/kinds.h"
#include "lsp/features.h"
#include "lsp/navigation.h"
#include "lsp/semantic_tokens.h"
#include "lsp/server.h"
#include "programs/inspect_program.h"
#include "testing/fake_host.h"

namespace {

using chantab::analysis::Json;
namespace lsp = chantab::lsp;

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void RequireFramedJson(std::string_view out) {
  constexpr std::string_view kHeader = "Content-Length: ";
  while (!out.empty()) {
    Require(out.starts_with(kHeader));
    std::size_t blank = out.find("\r\n\r\n");
    Require(blank != std::string_view::npos);
    std::size_t length = std::stoul(std::string(out.substr(kHeader.size(), blank)));
    Require(blank + 4 + length <= out.size());
    Require(Json::accept(out.substr(blank + 4, length)));
    out.remove_prefix(blank + 4 + length);
  }
}

void RunProgram(std::string_view input, std::size_t chunk) {
  chantab::testing::FakeHost host;
  host.input = std::string(input);
  host.read_chunk = chunk;
  int status = chantab::programs::RunInspectProgram({"lsp"}, host);
  Require(status == 0 || status == 1);
  RequireFramedJson(host.out.text);
}

void TakeMessage(std::string_view body) {
  lsp::Server server;
  server.Take(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  server.Take(
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
      R"({"uri":"file:///a","version":1,"text":"NAME = A\n474000, 65\nNAME = B\n12a\n0x10\n"}}})");
  for (const std::string& reply : server.Take(body)) {
    Require(Json::accept(reply));
  }
}

void RequireInside(const lsp::Analysis& analysis, const lsp::Span& span) {
  Require(span.line >= 1 && span.line <= analysis.index.chantab_lines());
  Require(span.column >= 1);
  Require(span.column - 1 + span.length <= analysis.index.ChantabLine(span.line).size() + 1);
}

void AskEverything(std::string_view document) {
  lsp::Analysis analysis{std::string(document)};
  std::string_view text = analysis.text;
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    for (lsp::Encoding encoding : {lsp::Encoding::kUtf8, lsp::Encoding::kUtf16}) {
      std::size_t back =
          analysis.index.ToOffset(analysis.index.ToClient(offset, encoding), encoding);
      Require(back <= offset);
      if (encoding == lsp::Encoding::kUtf8 && back != offset) {  // only inside a CR LF
        Require(offset > 0 && text[offset - 1] == '\r' && text[offset] == '\n');
      }
    }
  }
  for (const lsp::Problem& problem : lsp::Problems(analysis)) {
    RequireInside(analysis, problem.span);
    if (problem.related) {
      RequireInside(analysis, problem.related->span);
    }
  }
  std::uint64_t lines = analysis.index.chantab_lines();
  for (const lsp::Hint& hint : lsp::Hints(analysis, 1, lines)) {
    Require(hint.line >= 1 && hint.line <= lines);
  }
  for (const lsp::Fix& fix : lsp::Fixes(analysis, lsp::Problems(analysis))) {
    for (const lsp::Edit& edit : fix.edits) {
      RequireInside(analysis, edit.span);
    }
  }
  for (const lsp::Symbol& symbol : lsp::Symbols(analysis)) {
    RequireInside(analysis, symbol.line);
    RequireInside(analysis, symbol.selection);
  }
  bool refused = true;
  std::vector<lsp::Edit> edits = lsp::FormatEdits(analysis, 1, lines, &refused);
  Require(!refused);
  std::string laid(text);
  std::size_t free_from = 0;  // where the edits before end
  std::vector<std::pair<std::size_t, const lsp::Edit*>> starts;
  for (const lsp::Edit& edit : edits) {
    RequireInside(analysis, edit.span);
    std::size_t start = analysis.index.OffsetOf(edit.span.line, edit.span.column);
    Require(start >= free_from);
    free_from = start + edit.span.length;
    starts.emplace_back(start, &edit);
  }
  for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
    laid.replace(at->first, at->second->span.length, at->second->replacement);
  }
  Require(laid == chantab::analysis::FormatDescription(text).bytes);
  for (std::uint64_t line = 1; line <= lines; ++line) {
    std::size_t length = analysis.index.ChantabLine(line).size();
    for (std::size_t column = 1; column <= length + 1; ++column) {
      if (std::optional<lsp::HoverText> hover = lsp::HoverAt(analysis, line, column)) {
        RequireInside(analysis, hover->span);
      }
      for (const lsp::Span& span : lsp::Definitions(analysis, line, column)) {
        RequireInside(analysis, span);
        Require(span.line < line);
      }
      for (const lsp::Highlight& highlight : lsp::Highlights(analysis, line, column)) {
        RequireInside(analysis, highlight.span);
      }
      lsp::Completions(analysis, line, column);
    }
  }
  for (const lsp::Fold& fold : lsp::Folds(analysis)) {
    Require(fold.first >= 1 && fold.first < fold.last && fold.last <= lines);
  }
  // The kinds cover every byte once, in order; each token lies on one line.
  std::size_t covered = 0;
  for (const chantab::analysis::KindRange& range : chantab::analysis::DescriptionKinds(text)) {
    Require(range.begin == covered && range.begin < range.end);
    covered = range.end;
  }
  Require(covered == text.size());
  for (lsp::Encoding encoding : {lsp::Encoding::kUtf8, lsp::Encoding::kUtf16}) {
    std::vector<std::uint32_t> data = lsp::SemanticTokens(analysis, encoding);
    Require(data.size() % 5 == 0);
    for (std::size_t i = 0; i < data.size(); i += 5) {
      Require(data[i + 2] > 0 && data[i + 3] < lsp::kTokenTypes.size() && data[i + 4] < 8);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      RunProgram(rest, 1 + data[0] / 3 % 64);
      break;
    case 1:
      TakeMessage(rest);
      break;
    default:
      AskEverything(rest);
      break;
  }
  return 0;
}
