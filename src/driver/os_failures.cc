#include "driver/os_failures.h"

#include <string>
#include <utility>

#include "report/in_out_error_message.h"

namespace chantab {

namespace {

// The code of the tool's own input/output layer for a process without a
// usable standard output; no system gives it.
constexpr int kNoStandardOutputCode = 105;

}  // namespace

EInOutError InOutErrorFrom(const platform::OsError& error) {
  using platform::ErrorMeaning;
  int code = error.code;
  switch (error.meaning) {
    case ErrorMeaning::kFileNotFound:
      code = 2;
      break;
    case ErrorMeaning::kPathNotFound:
      code = 3;
      break;
    case ErrorMeaning::kTooManyOpenFiles:
      code = 4;
      break;
    case ErrorMeaning::kAccessDenied:
      code = 5;
      break;
    case ErrorMeaning::kNoStandardOutput:
      code = kNoStandardOutputCode;
      break;
    case ErrorMeaning::kOther:
      // The system's number may collide with one of the codes above (EIO is
      // 5 on Linux), so its message never comes from that table.
      return EInOutError(code, "I/O error " + std::to_string(code));
  }
  return EInOutError(code, InOutErrorMessage(code));
}

std::string TrimSystemText(std::string_view text) {
  while (!text.empty() && (text.back() == '.' || static_cast<unsigned char>(text.back()) <= 32)) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

EFCreateError CreateError(std::string_view full_path, const platform::OsError& error) {
  std::string message = "Cannot create file \"";
  message += full_path;
  message += "\". ";
  message += TrimSystemText(error.text);
  return EFCreateError(std::move(message));
}

}  // namespace chantab
