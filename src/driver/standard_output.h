// Standard output as the tool writes it: lines ending in CR LF, handed to a
// console at each line end and to anything else a buffer at a time.
#ifndef CHANTAB_DRIVER_STANDARD_OUTPUT_H_
#define CHANTAB_DRIVER_STANDARD_OUTPUT_H_

#include <cstddef>
#include <optional>
#include <string>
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
  platform::StandardStream& stream_;
  std::optional<platform::StandardStream::Kind> kind_;
  std::string buffer_;
};

}  // namespace chantab

#endif  // CHANTAB_DRIVER_STANDARD_OUTPUT_H_
