// chantab-inspect: checks description files, reads tables back, imports scan
// tables and draws the frequency plan. Never changes a table file.
#ifndef CHANTAB_INSPECT_INSPECT_H_
#define CHANTAB_INSPECT_INSPECT_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace chantab::inspect {

// Runs the command that `arguments` (without the program's name) give, with
// the files and standard streams of `host`; returns the exit status. Every
// run ends with its status, a failure of standard output or of memory
// included, and never throws.
int RunInspect(const std::vector<std::string>& arguments, platform::Host& host) noexcept;

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_INSPECT_H_
