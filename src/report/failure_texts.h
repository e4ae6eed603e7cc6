// The messages that platform failures carry.
#ifndef CHANTAB_REPORT_FAILURE_TEXTS_H_
#define CHANTAB_REPORT_FAILURE_TEXTS_H_

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "report/failure.h"

namespace chantab {

// The message of an input/output error code, such as "File not found" for 2.
std::string InOutErrorMessage(int code);

// The input/output failure for a failed system call, coded by what it means.
EInOutError InOutErrorFrom(const platform::OsError& error);

// `text` without its trailing periods, spaces and control characters.
std::string TrimSystemText(std::string_view text);

// The failure of creating the table file at `full_path`.
EFCreateError CreateError(std::string_view full_path, const platform::OsError& error);

}  // namespace chantab

#endif  // CHANTAB_REPORT_FAILURE_TEXTS_H_
