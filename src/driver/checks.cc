#include "driver/checks.h"

namespace chantab {

CheckOutcome OutcomeOf(Check check) {
  switch (check) {
    case Check::kMissingFilename:
      return {"Missing filename", 1};
    case Check::kMissingName:
      return {"Missing \"Name = ...\"", 2};
    case Check::kNameTooLong:
      return {"name is too long\"", 3};
    case Check::kConversionError:
      return {"Conversion error", 4};
    case Check::kTooManyNumbers:
      return {"Too many numbers on a line", 4};
  }
  return {"", kExitFailure};
}

}  // namespace chantab
