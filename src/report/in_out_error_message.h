// The messages that input/output error codes stand for.
#ifndef CHANTAB_REPORT_IN_OUT_ERROR_MESSAGE_H_
#define CHANTAB_REPORT_IN_OUT_ERROR_MESSAGE_H_

#include <string>

namespace chantab {

// The message of an input/output error code, such as "File not found" for 2,
// and "I/O error <code>" for a code without a message of its own.
std::string InOutErrorMessage(int code);

}  // namespace chantab

#endif  // CHANTAB_REPORT_IN_OUT_ERROR_MESSAGE_H_
