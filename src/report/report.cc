#include "report/report.h"

#include <cstdio>

namespace chantab {

std::string FormatReport(const ReportFields& fields) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(fields.place));
  std::string text = "Exception ";
  text += fields.class_name;
  text += " in module ";
  text += fields.module;
  text += " at ";
  text += hex;
  text += ".\r\n";
  text += fields.message;
  if (!fields.message.empty() && fields.message.back() != '.') {
    text += '.';
  }
  text += "\r\n";
  return text;
}

void WriteReport(const ReportFields& fields, ReportStream& stream) {
  stream.Write(FormatReport(fields));
  stream.Write("\r\n");
}

}  // namespace chantab
