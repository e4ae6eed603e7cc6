// The integer conversion of number-line tokens.
#ifndef CHANTAB_DESCRIPTION_INTEGER_H_
#define CHANTAB_DESCRIPTION_INTEGER_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace chantab::description {

// Converts a trimmed token, or rejects it with nullopt. Accepted: an optional
// "+" or "-", then decimal digits (the value within the signed 32-bit range)
// or one of the prefixes "$", "x", "X", "0x", "0X" and hexadecimal digits (at
// most FFFFFFFF, taken as two's complement; a "-" negates with wrap-around).
// Leading zeros never count. Nothing else is accepted, not even a blank.
std::optional<std::int32_t> ConvertInteger(std::string_view token);

}  // namespace chantab::description

#endif  // CHANTAB_DESCRIPTION_INTEGER_H_
