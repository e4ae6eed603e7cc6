// Diagnostics as JSON text, each member written in the order clients have
// always been sent.
#include "lsp/diagnostics.h"

#include <algorithm>
#include <vector>

#include "analysis/json.h"
#include "lsp/params.h"

namespace chantab::lsp {
namespace {

// LSP's severities.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;

// The diagnostics to publish, in their order: all, or of too many every
// error and the warnings nearest line `near`, by lines apart.
std::vector<std::size_t> Published(const std::vector<analysis::Diagnostic>& all,
                                   std::uint64_t near) {
  std::vector<std::size_t> chosen;
  if (all.size() <= kMostPublished) {
    for (std::size_t k = 0; k < all.size(); ++k) {
      chosen.push_back(k);
    }
    return chosen;
  }
  auto error = [&](std::size_t k) {
    return all[k].severity == analysis::Diagnostic::Severity::kError;
  };
  // Errors go in first and without a limit: if 2100 of 2500 problems are errors, all 2100 are
  // chosen and the loop over the warnings adds nothing.
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (error(k)) {
      chosen.push_back(k);
    }
  }
  // check gives them in the order of their lines.
  auto middle = std::lower_bound(all.begin(), all.end(), near,
                                 [](const analysis::Diagnostic& diagnostic, std::uint64_t line) {
                                   return diagnostic.line < line;
                                 });
  // Problems before `above` lie on lines before `near`, those from `below` on lie at `near` or
  // after it. The two ends move apart from there, so no problem is passed twice.
  std::size_t above =
      static_cast<std::size_t>(middle - all.begin());  // the next going up: above - 1
  std::size_t below = above;
  while (chosen.size() < kMostPublished && (above > 0 || below < all.size())) {
    bool down =
        above == 0 || (below < all.size() && all[below].line - near <= near - all[above - 1].line);
    std::size_t k = down ? below++ : --above;
    // An error is stepped over, since it was chosen above; adding it again would publish it twice.
    if (!error(k)) {
      chosen.push_back(k);
    }
  }
  // Errors first and then warnings outwards is not the order of the document; sorting the indexes
  // brings back the order of `all`.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// OffsetsOf gives offsets in the analysed bytes, and ToClient turns them into the editor's lines
// and characters, since the two texts may differ by the file's form.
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
                               const Analysis* analysis, Encoding encoding, std::uint64_t near) {
  std::string text =
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
  analysis::AppendJsonString(text, uri);
  if (version) {
    text += ",\"version\":" + std::to_string(*version);
  }
  text += ",\"diagnostics\":[";
  // A null analysis leaves the array empty, which makes a client clear the problems it showed.
  if (analysis != nullptr) {
    const std::vector<analysis::Diagnostic>& all = analysis->check.diagnostics;
    std::vector<std::size_t> chosen = Published(all, near);
    // 200 bytes a problem is an estimate; longer ones only cost a reallocation.
    text.reserve(text.size() + chosen.size() * 200);
    for (std::size_t k : chosen) {
      // The indexes are distinct, so only the first one equals front(), and with `chosen` empty
      // the loop body is not entered.
      if (k != chosen.front()) {
        text += ',';
      }
      AppendDiagnostic(text, *analysis, encoding, uri, ProblemOf(*analysis, k));
    }
    // True only past kMostPublished, where at least that many were chosen, so the leading comma
    // follows an entry. Of 2500 problems with 10 errors, 1990 warnings join the errors and the
    // notice counts 500 more.
    if (chosen.size() < all.size()) {
      text += R"(,{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},)";
      text += R"("severity":)" + std::to_string(kSeverityInformation);
      text += R"(,"code":"more-problems","source":"chantab","message":)";
      analysis::AppendJsonString(text, std::to_string(all.size() - chosen.size()) +
                                           " more problems of " + std::to_string(all.size()) +
                                           " are not shown, those farthest from the last edit: "
                                           "chantab-inspect check lists them all");
      text += '}';
    }
  }
  text += "]}}";
  return text;
}

}  // namespace chantab::lsp
