#include "inspect/explain.h"

#include "analysis/explain.h"
#include "inspect/colour.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::ExplainDescription;
using analysis::ExplainedLine;
using analysis::FormatExplained;

int RunExplain(Invocation& call) {
  if (call.operands.size() != 1) {
    return UsageFault("explain",
                      call.operands.empty() ? "no description file given"
                                            : "more than one description file given",
                      call.err);
  }
  std::optional<bool> colour = WantsColour(call, "explain");
  if (!colour) {
    return kExitUsage;
  }
  std::optional<std::string> bytes = ReadInput(call, call.operands[0]);
  if (!bytes) {
    return kExitProblems;
  }
  bool stops = false;
  for (const ExplainedLine& line : ExplainDescription(*bytes)) {
    call.out << FormatExplained(line, *colour) << '\n';
    stops = stops || line.kind == ExplainedLine::Kind::kStop;
  }
  return stops ? kExitProblems : kExitOk;
}

}  // namespace chantab::inspect
