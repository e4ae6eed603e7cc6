// The tool's own checks: each ends the run with one message on standard
// output and its own exit status.
#ifndef CHANTAB_DRIVER_CHECKS_H_
#define CHANTAB_DRIVER_CHECKS_H_

#include <string_view>

namespace chantab {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // also every platform failure

enum class Check {
  kMissingFilename,
  kMissingName,
  kNameTooLong,
  kConversionError,
  kTooManyNumbers,
};

struct CheckOutcome {
  std::string_view message;  // without the line end
  int status;
};

CheckOutcome OutcomeOf(Check check);

}  // namespace chantab

#endif  // CHANTAB_DRIVER_CHECKS_H_
