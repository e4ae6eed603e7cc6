#include "inspect/host_stream.h"

#include <string_view>

namespace chantab::inspect {

HostStreamBuffer::HostStreamBuffer(platform::StandardStream& stream) : stream_(stream) {
  setp(buffer_, buffer_ + sizeof(buffer_));
}

HostStreamBuffer::~HostStreamBuffer() {
  sync();
}

HostStreamBuffer::int_type HostStreamBuffer::overflow(int_type c) {
  if (sync() != 0) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int HostStreamBuffer::sync() {
  std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_, buffer_ + sizeof(buffer_));
  if (pending.empty() || failure_) {
    return failure_ ? -1 : 0;
  }
  platform::OsError error;
  if (!stream_.Write(pending, &error)) {
    failure_ = error;
    return -1;
  }
  return 0;
}

}  // namespace chantab::inspect
