// One run of the tool, from the command line to the exit status.
#ifndef CHANTAB_DRIVER_RUN_H_
#define CHANTAB_DRIVER_RUN_H_

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace chantab {

// Compiles the description file named by the first argument into "Tavro.dat"
// in the working directory, listing each record when a second argument is
// given. Returns the exit status; reaches the system only through `host`.
// Both passes read through `read_block` (any size; its bytes do not matter)
// or, when it is empty, through a block of description::LineReader::kBlockSize
// bytes from the heap.
int RunChantab(const std::vector<std::string>& arguments, platform::Host& host,
               std::span<char> read_block = {});

// The last resort for a failure that nothing below caught (null when it is no
// std::exception): its report on the host's error stream, as far as that can
// still be written. Returns the exit status.
int ReportEscaped(const std::exception* failure, platform::Host& host) noexcept;

}  // namespace chantab

#endif  // CHANTAB_DRIVER_RUN_H_
