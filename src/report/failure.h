// The failure classes. A platform failure is raised as one of these and
// travels to the top of the run, where it becomes the failure report. The
// class names and their ancestry are part of the report's text.
#ifndef CHANTAB_REPORT_FAILURE_H_
#define CHANTAB_REPORT_FAILURE_H_

#include <exception>
#include <string>
#include <utility>

namespace chantab {

// A std::exception, so that a last-resort handler that knows nothing of
// these classes still has the message.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const { return "Exception"; }
  const std::string& message() const { return message_; }
  // The code address that raised the failure; null unless raised by Raise().
  const void* place() const { return place_; }
  void set_place(const void* place) { place_ = place; }

 private:
  std::string message_;
  const void* place_ = nullptr;
};

// Carries the input/output error code besides the message.
class EInOutError : public Exception {
 public:
  EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
  const char* ClassName() const override { return "EInOutError"; }
  int code() const { return code_; }

 private:
  int code_;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EStreamError"; }
};

class EFileStreamError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const override { return "EFileStreamError"; }
};

class EFCreateError : public EFileStreamError {
 public:
  using EFileStreamError::EFileStreamError;
  const char* ClassName() const override { return "EFCreateError"; }
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  const char* ClassName() const override { return "EWriteError"; }
};

class EHeapException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EHeapException"; }
};

class EOutOfMemory : public EHeapException {
 public:
  using EHeapException::EHeapException;
  const char* ClassName() const override { return "EOutOfMemory"; }
};

// Throws `failure`, recording the caller's code address as the failing place.
// Not in the web page's module: it has no program image to place an address
// in, and emscripten aborts on __builtin_return_address unless built with
// its offset converter; there the place stays null and the report says
// "at 00000000".
template <class Failure>
[[noreturn]] [[gnu::noinline]] void Raise(Failure failure) {
#ifndef __EMSCRIPTEN__
  // The call never returns, so the byte after it may already belong to other
  // code; one byte back lies inside the call, in the function that raised.
  failure.set_place(static_cast<const char*>(__builtin_return_address(0)) - 1);
#endif
  throw failure;
}

}  // namespace chantab

#endif  // CHANTAB_REPORT_FAILURE_H_
