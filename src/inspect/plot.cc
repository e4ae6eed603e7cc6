#include "inspect/plot.h"

#include "analysis/plot.h"
#include "analysis/text.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::DrawPlot;
using analysis::PlanPlot;
using analysis::PlotPlan;
using analysis::Printable;
using analysis::ShowsNoChannel;

int RunPlot(Invocation& call) {
  if (call.operands.size() > 1) {
    return UsageFault("plot", "more than one table given", call.err);
  }
  std::string path = TablePath(call);
  std::string target = call.Has("output") ? call.Value("output") : "-";
  if (target.empty()) {
    return UsageFault("plot", "--output: the file name is empty", call.err);
  }
  if (ReadsOutput(call, target, path)) {
    return UsageFault("plot",
                      "the picture would overwrite the table " +
                          (path == "-" ? std::string("on standard input") : Printable(path)),
                      call.err);
  }
  std::optional<table::DecodedTable> table = LoadRecords(call, path);
  if (!table) {
    return kExitProblems;
  }
  // A picture without a single channel would look like a plan that holds none.
  PlotPlan plan = PlanPlot(*table);
  if (ShowsNoChannel(plan, *table)) {
    Complain(call.err, "plot",
             "no record of " + Printable(path) + " has a frequency, so no plan is drawn");
    return kExitProblems;
  }
  return WriteOutput(call, target, DrawPlot(plan, table->name)) ? kExitOk : kExitProblems;
}

}  // namespace chantab::inspect
