// The failure report: what the error stream receives when a platform failure
// ends the run.
#ifndef CHANTAB_REPORT_REPORT_H_
#define CHANTAB_REPORT_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "report/failure.h"

namespace chantab {

// "Exception <class> in module <module> at <place>." CR LF, the message with
// one period added unless it ends in one, CR LF.
std::string FormatReport(const Exception& failure, std::string_view module, std::uint32_t place);

// Writes the report of `failure` to the host's error stream: the text in one
// write, then CR LF in a second. Whatever the writes return is ignored.
void WriteReport(const Exception& failure, platform::Host& host);

}  // namespace chantab

#endif  // CHANTAB_REPORT_REPORT_H_
