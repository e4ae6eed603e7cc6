/*
 * Adds the language server's command to the companion's own, sorts them by name once, and runs the
 * program over that one table.
 */
#include "programs/inspect_program.h"

#include <algorithm>

#include "inspect/inspect.h"
#include "lsp/lsp.h"

namespace chantab::programs {

std::span<const inspect::Command> InspectCommands() {
  // Static because the returned span only points into this vector, which must outlive the call.
  static const std::vector<inspect::Command> commands = [] {
    std::vector<inspect::Command> all(inspect::Commands().begin(), inspect::Commands().end());
    all.push_back(lsp::kLspCommand);
    // The entry appended last has to move to its place by name.
    std::sort(all.begin(), all.end(),
              [](const inspect::Command& a, const inspect::Command& b) { return a.name < b.name; });
    return all;
  }();
  return commands;
}

int RunInspectProgram(const std::vector<std::string>& arguments, platform::Host& host) noexcept {
  return inspect::RunInspect(arguments, InspectCommands(), host);
}

}  // namespace chantab::programs
