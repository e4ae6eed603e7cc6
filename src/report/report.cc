#include "report/report.h"

#include <cstdio>

namespace chantab {

std::string FormatReport(const Exception& failure, std::string_view module, std::uint32_t place) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(place));
  std::string text = "Exception ";
  text += failure.ClassName();
  text += " in module ";
  text += module;
  text += " at ";
  text += hex;
  text += ".\r\n";
  const std::string& message = failure.message();
  text += message;
  if (!message.empty() && message.back() != '.') {
    text += '.';
  }
  text += "\r\n";
  return text;
}

void WriteReport(const Exception& failure, platform::Host& host) {
  std::string text = host.ToConsoleCodePage(
      FormatReport(failure, host.ProgramName(), host.ImageOffset(failure.place())));
  platform::OsError ignored;
  host.Errors().Write(text, &ignored);
  host.Errors().Write("\r\n", &ignored);
}

}  // namespace chantab
