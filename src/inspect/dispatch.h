// The program's frame around its commands: the usage, the options of a
// command line, the dispatch to a command, the statuses of failures.
#ifndef CHANTAB_INSPECT_DISPATCH_H_
#define CHANTAB_INSPECT_DISPATCH_H_

#include <span>
#include <string>
#include <vector>

#include "inspect/command.h"
#include "platform/platform.h"

namespace chantab::inspect {

// Runs the command that `arguments` (without the program's name) give, with
// the files and standard streams of `host`; returns the exit status. Every
// run ends with its status, a failure of standard output or of memory
// included, and never throws.
int RunInspect(const std::vector<std::string>& arguments, std::span<const Command> commands,
               platform::Host& host) noexcept;

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_DISPATCH_H_
