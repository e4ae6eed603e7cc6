// chantab-inspect: checks description files, reads tables back, imports scan
// tables and draws the frequency plan. Never changes a table file.
#ifndef CHANTAB_INSPECT_INSPECT_H_
#define CHANTAB_INSPECT_INSPECT_H_

#include <ostream>
#include <string>
#include <vector>

namespace chantab::inspect {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;  // problems found, or a file failed
inline constexpr int kExitUsage = 2;

// Runs the command that `arguments` (without the program's name) give.
// Results go to `out`, errors and warnings to `err`; returns the exit status.
int RunInspect(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_INSPECT_H_
