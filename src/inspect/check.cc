/*
 * Runs the check command over each file named and turns the findings into text and an exit code.
 * Options are settled first, so a usage fault ends the run before this function reads a file. Each
 * file then passes through reading, checking, printing of its diagnostics and a summary line; the
 * one thing carried from file to file is whether something failed.
 */
#include "inspect/check.h"

#include "analysis/cable.h"
#include "analysis/check.h"
#include "analysis/colour.h"
#include "analysis/explain.h"
#include "analysis/kinds.h"
#include "analysis/summary.h"
#include "analysis/text.h"
#include "inspect/colour.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::CheckDescription;
using analysis::CheckOptions;
using analysis::CheckResult;
using analysis::DescriptionKinds;
using analysis::Diagnostic;
using analysis::ExplainDescription;
using analysis::FindPlan;
using analysis::FormatDiagnostic;
using analysis::FormatSummary;
using analysis::KindRange;
using analysis::PlanNames;
using analysis::Quoted;
using analysis::QuotedLines;

namespace {

// check --summary: the line-up's summary under the file's line, indented.
void WriteLineupSummary(std::string_view bytes, std::ostream& out) {
  std::optional<analysis::LineupSummary> summary = analysis::SummariseDescription(bytes);
  if (!summary) {
    out << "  no summary: chantab stops on this file\n";
    return;
  }
  for (const std::string& line : analysis::SummaryLines(*summary)) {
    out << "  " << line << "\n";
  }
}

}  // namespace

int RunCheck(Invocation& call) {
  if (std::optional<int> fault = DescriptionOperandsFault("check", call)) {
    return *fault;
  }
  CheckOptions options;
  if (call.Has("plan")) {
    options.plan = FindPlan(call.Value("plan"));
    if (options.plan == nullptr) {
      return UsageFault("check",
                        "--plan: no channel plan is called " + Quoted(call.Value("plan")) +
                            "; the plans: " + PlanNames(),
                        call.err);
    }
  }
  // Empty means the request itself was at fault, which differs from a plain no: false goes on
  // without colour.
  std::optional<bool> colour = WantsColour(call, "check");
  if (!colour) {
    return kExitUsage;
  }
  bool failed = false;
  for (const std::string& path : call.operands) {
    std::optional<std::string> bytes = ReadInput(call, path);
    if (!bytes) {
      // An unreadable file spoils the exit code but does not keep the remaining files from being
      // checked.
      failed = true;
      continue;
    }
    CheckResult result = CheckDescription(*bytes, options);
    std::vector<KindRange> kinds;
    std::optional<QuotedLines> quoted;
    if (*colour) {
      // The kinds are worked out only for coloured output; quoted stays empty otherwise, and the
      // loop below picks the format by that.
      kinds = DescriptionKinds(*bytes, ExplainDescription(*bytes, result.stop));
      quoted.emplace(*bytes, kinds);
    }
    for (const Diagnostic& diagnostic : result.diagnostics) {
      call.out << (quoted
                       ? QuotedLines::Heading(path, diagnostic) + "\n" + quoted->Quote(diagnostic)
                       : FormatDiagnostic(path, diagnostic) + "\n");
      // Once true it stays true. Under werror a single diagnostic of any severity is enough, while
      // a file with none still passes.
      failed = failed || diagnostic.severity == Diagnostic::Severity::kError || call.Has("werror");
    }
    call.out << FormatSummary(path, result) << "\n";
    // Comes after the verdict and does not alter it: a file without a line-up summary gets a note,
    // not a failure.
    if (call.Has("summary")) {
      WriteLineupSummary(*bytes, call.out);
    }
  }
  return failed ? kExitProblems : kExitOk;
}

}  // namespace chantab::inspect
