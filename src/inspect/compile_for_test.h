// Runs the real compiler in memory, for tests that hold its output against
// what chantab-inspect reads or writes.
#ifndef CHANTAB_INSPECT_COMPILE_FOR_TEST_H_
#define CHANTAB_INSPECT_COMPILE_FOR_TEST_H_

#include <optional>
#include <string>
#include <string_view>

namespace chantab::inspect {

struct Compiled {
  int status;
  std::optional<std::string> table;  // "Tavro.dat", if the run created it
  std::string output;                // standard output: messages and listing
};

// Compiles `description`, with the record listing on when `listing` is set.
Compiled CompileDescription(std::string_view description, bool listing = false);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_COMPILE_FOR_TEST_H_
