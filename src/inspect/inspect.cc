#include "inspect/inspect.h"

#include <array>

#include "inspect/check.h"
#include "inspect/diff.h"
#include "inspect/dump.h"
#include "inspect/explain.h"
#include "inspect/export.h"
#include "inspect/format.h"
#include "inspect/import.h"
#include "inspect/plot.h"

namespace chantab::inspect {
namespace {

// The companion's own commands, in the order of the program's usage; the
// program adds the language server (lsp/lsp.h) among them.
constexpr std::array kCommands{
    Command{"check", "report every problem of description files", kCheckHelp, kCheckOptions,
            RunCheck},
    Command{"diff", "compare two tables or descriptions", kDiffHelp, kDiffOptions, RunDiff,
            kExitTrouble},
    Command{"dump", "print a table as a description file", kDumpHelp, kDumpOptions, RunDump},
    Command{"explain", "explain each line of a description", kExplainHelp, kExplainOptions,
            RunExplain},
    Command{"export", "write a table as a DVB scan table", kExportHelp, kExportOptions, RunExport},
    Command{"format", "give description files one layout", kFormatHelp, kFormatOptions, RunFormat},
    Command{"import", "turn DVB-C scan tables into a description file", kImportHelp, kImportOptions,
            RunImport},
    Command{"plot", "draw the frequency plan of a table as SVG", kPlotHelp, kPlotOptions, RunPlot},
};
}  // namespace

std::span<const Command> Commands() {
  return kCommands;
}

int RunInspect(const std::vector<std::string>& arguments, platform::Host& host) noexcept {
  return RunInspect(arguments, Commands(), host);
}

}  // namespace chantab::inspect
