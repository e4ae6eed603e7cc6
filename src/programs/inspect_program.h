// chantab-inspect as the program runs it: the companion's commands and the
// language server side by side in one table.
#ifndef CHANTAB_PROGRAMS_INSPECT_PROGRAM_H_
#define CHANTAB_PROGRAMS_INSPECT_PROGRAM_H_

#include <span>
#include <string>
#include <vector>

#include "inspect/command.h"
#include "platform/platform.h"

namespace chantab::programs {

// Every command of chantab-inspect, by name.
std::span<const inspect::Command> InspectCommands();

// inspect::RunInspect over InspectCommands().
int RunInspectProgram(const std::vector<std::string>& arguments, platform::Host& host) noexcept;

}  // namespace chantab::programs

#endif  // CHANTAB_PROGRAMS_INSPECT_PROGRAM_H_
