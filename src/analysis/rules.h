// check's rules: each kind of problem with its code and severity, written
// here once, what it marks and a file that draws it. The checker makes a
// diagnostic by naming its rule, so it can give no code this table lacks.
#ifndef CHANTAB_ANALYSIS_RULES_H_
#define CHANTAB_ANALYSIS_RULES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace chantab::analysis {

// Errors stop chantab; warnings mark what compiles but rarely means what it says.
enum class Severity { kError, kWarning };

enum class RuleId : std::uint8_t {
  // Where chantab stops.
  kMissingName,
  kNameTooLong,
  kNotAnInteger,
  kTooManyNumbers,
  // Lines that compile but rarely mean what they say.
  kValueReplaced,
  kIndexNotConstellation,
  kOtherKey,
  kNoKey,
  kSecondName,
  kEmptyName,
  kCommentReach,
  kRecordsBeforeName,
  kFrequencyZero,
  kRepeatedIndex,
  kRepeatedFrequency,
  // The file's bytes.
  kZeroInName,
  kZeroByte,
  kByteOrderMark,
  kLoneCr,
  kCtrlZ,
  // Values no cable network carries.
  kFrequencyInHz,
  kSymbolRateInSps,
  kFrequencyInMhz,
  kFrequencyOutOfBand,
  kSymbolRateOutOfRange,
  kChannelOverlap,
  kOffRaster,
  kUnknownPlan,
  kOffLineupRaster,
  // Slips that chantab reads quietly as another field.
  kConstellationSlip,
  kSymbolRateSlip,
  kIndexOver999,
  kUnusedSymbolRate,
  kCount,  // how many rules there are; names none
};

struct Rule {
  RuleId id;
  // A word that stays when the wording changes ("second-name"), for editors.
  std::string_view code;
  Severity severity;
  std::string_view summary;  // one line: what the rule marks
  // A small description file that draws the rule; one that needs a channel
  // plan names it ("; chantab-plan: NAME").
  std::string_view example;
};

// Every rule, in RuleId's order.
std::span<const Rule> Rules();
const Rule& RuleOf(RuleId id);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_RULES_H_
