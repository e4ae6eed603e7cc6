// The failures that the run raises for what the system refused, built from
// the system's answer.
#ifndef CHANTAB_DRIVER_OS_FAILURES_H_
#define CHANTAB_DRIVER_OS_FAILURES_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "report/failure.h"

namespace chantab {

// The input/output failure for a failed system call, coded by what it means:
// 2 to 5 for the meanings that have a message, 105 for a missing standard
// output, and the system's own number otherwise.
EInOutError InOutErrorFrom(const platform::OsError& error);

// `text` without its trailing periods, spaces and control characters.
std::string TrimSystemText(std::string_view text);

// The failure of creating the table file at `full_path`.
EFCreateError CreateError(std::string_view full_path, const platform::OsError& error);

}  // namespace chantab

#endif  // CHANTAB_DRIVER_OS_FAILURES_H_
