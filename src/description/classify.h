// What a number of a number line means: its value alone decides.
#ifndef CHANTAB_DESCRIPTION_CLASSIFY_H_
#define CHANTAB_DESCRIPTION_CLASSIFY_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "table/record.h"

namespace chantab::description {

// The thresholds of the classification; constellation sizes are in
// table/constellation.h.
inline constexpr std::int32_t kMinFrequency = 50000;
inline constexpr std::int32_t kMinSymbolRate = 1000;
inline constexpr std::int32_t kMaxSymbolRate = kMinFrequency - 1;  // 49999

enum class ValueClass { kConstellation, kFrequency, kRecordIndex, kSymbolRate };

// Tested in this order: exactly 16, 32, 64, 128 or 256 is a constellation
// size; 50000 or more a frequency; below 1000 a record index; the rest
// (1000 to 49999) a symbol rate.
ValueClass Classify(std::int32_t value);

// The field a class of value sets, in words: "frequency", "symbol rate",
// "constellation size", "record index".
std::string_view ClassName(ValueClass value_class);
// The rule that gives a value its class, in words made from the thresholds
// above: "50000 or more is a frequency in kHz".
std::string ClassRule(ValueClass value_class);

// Sets the one field of `record` that `value` belongs to.
void ApplyValue(std::int32_t value, table::ChannelRecord& record);
// Applies the values of one number line from left to right.
void ApplyNumberLine(std::span<const std::int32_t> values, table::ChannelRecord& record);

}  // namespace chantab::description

#endif  // CHANTAB_DESCRIPTION_CLASSIFY_H_
