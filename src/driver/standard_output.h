// Standard output as the tool writes it: lines ending in CR LF, handed to a
// console at each line end and to anything else a buffer at a time.
#ifndef CHANTAB_DRIVER_STANDARD_OUTPUT_H_
#define CHANTAB_DRIVER_STANDARD_OUTPUT_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace chantab {

class StandardOutput {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  // `stream` must outlive this object. It is looked at only on the first write.
  explicit StandardOutput(platform::StandardStream& stream);
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes `text` and CR LF. Throws EInOutError when the system refuses text
  // handed to it, or when there is no standard output.
  void WriteLine(std::string_view text);
  // Hands over whatever is buffered; throws as WriteLine does. Text that the
  // system refused is not offered again.
  void Flush();

 private:
  // Hands `bytes` over; throws as WriteLine does.
  void HandOver(std::string_view bytes);

  platform::StandardStream& stream_;
  std::optional<platform::StandardStream::Kind> kind_;
  // Filled to kBufferSize or past it by a line before it is handed over; the
  // rest is room for that line. Allocated at the first line, once: a listing
  // may write a million lines, and a run that writes none pays nothing.
  static constexpr std::size_t kCapacity = 2 * kBufferSize;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
};

}  // namespace chantab

#endif  // CHANTAB_DRIVER_STANDARD_OUTPUT_H_
