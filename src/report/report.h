// The failure report: what the error stream receives when a platform failure
// ends the run. It knows nothing of the system: the caller hands it the
// fields to print and the stream to print them on.
#ifndef CHANTAB_REPORT_REPORT_H_
#define CHANTAB_REPORT_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace chantab {

struct ReportFields {
  std::string_view class_name;  // such as "EInOutError"
  std::string_view message;
  std::string_view module;  // the program file's name, without its directory
  std::uint32_t place;      // where the failure was raised, as an offset in the program image
};

// Where the report goes. Whether a write succeeds is not the report's concern.
class ReportStream {
 public:
  virtual ~ReportStream() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// "Exception <class> in module <module> at <place>." CR LF, the message with
// one period added unless it ends in one, CR LF.
std::string FormatReport(const ReportFields& fields);

// Writes the report to `stream`: the text in one write, then CR LF in a second.
void WriteReport(const ReportFields& fields, ReportStream& stream);

}  // namespace chantab

#endif  // CHANTAB_REPORT_REPORT_H_
