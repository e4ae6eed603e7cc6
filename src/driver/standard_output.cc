#include "driver/standard_output.h"

#include "driver/os_failures.h"
#include "report/failure.h"

namespace chantab {

using Kind = platform::StandardStream::Kind;

StandardOutput::StandardOutput(platform::StandardStream& stream) : stream_(stream) {}

void StandardOutput::WriteLine(std::string_view text) {
  if (!kind_) {
    kind_ = stream_.GetKind();
  }
  if (*kind_ == Kind::kMissing) {
    Raise(InOutErrorFrom(platform::OsError{0, platform::ErrorMeaning::kNoStandardOutput, ""}));
  }
  buffer_ += text;
  buffer_ += "\r\n";
  if (*kind_ == Kind::kCharacterDevice || buffer_.size() >= kBufferSize) {
    Flush();
  }
}

void StandardOutput::Flush() {
  if (buffer_.empty()) {
    return;
  }
  platform::OsError error;
  bool written = stream_.Write(buffer_, &error);
  buffer_.clear();
  if (!written) {
    Raise(InOutErrorFrom(error));
  }
}

}  // namespace chantab
