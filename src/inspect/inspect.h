// chantab-inspect: checks description files, reads tables back, imports scan
// tables and draws the frequency plan. Never changes a table file.
#ifndef CHANTAB_INSPECT_INSPECT_H_
#define CHANTAB_INSPECT_INSPECT_H_

#include <span>
#include <string>
#include <vector>

#include "inspect/dispatch.h"
#include "platform/platform.h"

namespace chantab::inspect {

// The companion's own commands, in the order of the program's usage: all
// but the language server, which the program adds (lsp/lsp.h).
std::span<const Command> Commands();

// RunInspect over Commands().
int RunInspect(const std::vector<std::string>& arguments, platform::Host& host) noexcept;

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_INSPECT_H_
