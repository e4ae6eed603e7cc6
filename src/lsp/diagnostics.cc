// Diagnostics as JSON text, each member written in the order clients have
// always been sent.
#include "lsp/diagnostics.h"

#include <vector>

#include "analysis/json.h"
#include "lsp/params.h"

namespace chantab::lsp {
namespace {

// LSP's severities.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;

void AppendRange(std::string& out, const Analysis& analysis, Encoding encoding, const Span& span) {
  auto [start, end] = OffsetsOf(analysis, span);
  Position from = analysis.ToClient(start, encoding);
  Position to = analysis.ToClient(end, encoding);
  out += R"({"start":{"line":)";
  out += std::to_string(from.line);
  out += R"(,"character":)";
  out += std::to_string(from.character);
  out += R"(},"end":{"line":)";
  out += std::to_string(to.line);
  out += R"(,"character":)";
  out += std::to_string(to.character);
  out += "}}";
}

}  // namespace

void AppendDiagnostic(std::string& out, const Analysis& analysis, Encoding encoding,
                      std::string_view uri, const Problem& problem) {
  out += R"({"range":)";
  AppendRange(out, analysis, encoding, problem.span);
  out += R"(,"severity":)";
  out +=
      std::to_string(problem.severity == analysis::Diagnostic::Severity::kError ? kSeverityError
                                                                                : kSeverityWarning);
  out += R"(,"code":)";
  analysis::AppendJsonString(out, problem.code);
  out += R"(,"source":"chantab","message":)";
  analysis::AppendJsonString(out, problem.message);
  if (problem.related) {
    out += R"(,"relatedInformation":[{"location":{"uri":)";
    analysis::AppendJsonString(out, uri);
    out += R"(,"range":)";
    AppendRange(out, analysis, encoding, problem.related->span);
    out += R"(},"message":)";
    analysis::AppendJsonString(out, problem.related->message);
    out += "}]";
  }
  out += '}';
}

std::string PublishDiagnostics(std::string_view uri, std::optional<std::int64_t> version,
                               const Analysis* analysis, Encoding encoding) {
  std::string text =
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
  analysis::AppendJsonString(text, uri);
  if (version) {
    text += ",\"version\":" + std::to_string(*version);
  }
  text += ",\"diagnostics\":[";
  if (analysis != nullptr) {
    std::vector<Problem> problems = Problems(*analysis);
    text.reserve(text.size() + problems.size() * 200);
    for (std::size_t k = 0; k < problems.size(); ++k) {
      if (k > 0) {
        text += ',';
      }
      AppendDiagnostic(text, *analysis, encoding, uri, problems[k]);
    }
  }
  text += "]}}";
  return text;
}

}  // namespace chantab::lsp
