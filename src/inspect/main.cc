#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/inspect.h"
#include "platform/platform.h"

namespace {

// Writes through the platform layer, so that the bytes that arrive are the
// bytes written on every system: no text mode adds a CR before each LF.
class HostStreamBuffer final : public std::streambuf {
 public:
  explicit HostStreamBuffer(chantab::platform::StandardStream& stream) : stream_(stream) {
    setp(buffer_, buffer_ + sizeof(buffer_));
  }
  ~HostStreamBuffer() override { sync(); }
  HostStreamBuffer(const HostStreamBuffer&) = delete;
  HostStreamBuffer& operator=(const HostStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof(buffer_));
    chantab::platform::OsError error;
    return pending.empty() || stream_.Write(pending, &error) ? 0 : -1;
  }

 private:
  chantab::platform::StandardStream& stream_;
  char buffer_[4096];
};

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<chantab::platform::Host> host = chantab::platform::MakeNativeHost();
  HostStreamBuffer out_buffer(host->Output());
  HostStreamBuffer err_buffer(host->Errors());
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  err.setf(std::ios::unitbuf);  // warnings as they come
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = chantab::inspect::RunInspect(arguments, out, err);
  err.flush();
  return status;
}
