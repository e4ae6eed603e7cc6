// The real compiler, run in memory: the description handed over as bytes,
// "Tavro.dat" and the standard streams captured, nothing read from or
// written to the disk.
#ifndef CHANTAB_DRIVER_COMPILE_IN_MEMORY_H_
#define CHANTAB_DRIVER_COMPILE_IN_MEMORY_H_

#include <optional>
#include <string>
#include <string_view>

namespace chantab {

struct Compiled {
  int status;                        // chantab's exit status
  std::optional<std::string> table;  // "Tavro.dat", if the run created it
  std::string output;                // standard output: the message and the listing
  std::string errors;                // the error stream: a failure report
};

// Runs chantab on `description`, with the record listing on when `listing`
// is set.
Compiled CompileInMemory(std::string_view description, bool listing = false);

}  // namespace chantab

#endif  // CHANTAB_DRIVER_COMPILE_IN_MEMORY_H_
