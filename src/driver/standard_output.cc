/*
 * Gathers lines in one buffer for the stream. The stream's kind, asked once and kept, decides
 * whether a line goes out at once or waits. Waiting text leaves only through Flush, so the last
 * lines need one.
 */
#include "driver/standard_output.h"

#include <algorithm>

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
  if (!buffer_) {
    buffer_.reset(new char[kCapacity]);  // not zeroed: only written bytes are read
  }
  // Between calls size_ stays below kBufferSize, so a text of up to 4095 bytes fits with its CR
  // LF.
  if (text.size() + 2 > kCapacity - size_) {
    // Longer than any line the tool writes: what is buffered, then the line.
    Flush();
    HandOver(text);
    HandOver("\r\n");
    return;
  }
  std::copy(text.begin(), text.end(), buffer_.get() + size_);
  size_ += text.size();
  buffer_[size_++] = '\r';
  buffer_[size_++] = '\n';
  if (*kind_ == Kind::kCharacterDevice || size_ >= kBufferSize) {
    Flush();
  }
}

void StandardOutput::Flush() {
  if (size_ == 0) {
    return;
  }
  std::size_t size = size_;
  // Cleared first because HandOver may throw, and the refused bytes would otherwise go out again.
  size_ = 0;
  HandOver(std::string_view(buffer_.get(), size));
}

void StandardOutput::HandOver(std::string_view bytes) {
  platform::OsError error;
  if (!stream_.Write(bytes, &error)) {
    Raise(InOutErrorFrom(error));
  }
}

}  // namespace chantab
