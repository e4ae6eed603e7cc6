// A stream buffer that writes through a host's standard stream, so that the
// bytes that arrive are the bytes written on every system: no text mode adds
// a CR before each LF.
#ifndef CHANTAB_INSPECT_HOST_STREAM_H_
#define CHANTAB_INSPECT_HOST_STREAM_H_

#include <optional>
#include <streambuf>

#include "platform/platform.h"

namespace chantab::inspect {

class HostStreamBuffer final : public std::streambuf {
 public:
  explicit HostStreamBuffer(platform::StandardStream& stream);
  ~HostStreamBuffer() override;
  HostStreamBuffer(const HostStreamBuffer&) = delete;
  HostStreamBuffer& operator=(const HostStreamBuffer&) = delete;

  // Why the first write failed, if one did.
  const std::optional<platform::OsError>& failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  platform::StandardStream& stream_;
  std::optional<platform::OsError> failure_;
  char buffer_[4096];
};

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_HOST_STREAM_H_
