/*
 * Converts a number token to a signed 32-bit integer or rejects it whole. The sign is taken off
 * first, then a prefix selects base 16 or 10, and Magnitude reads the remaining digits without a
 * sign against a limit that depends on base and sign.
 */
#include "description/integer.h"

#include <array>

namespace chantab::description {
namespace {

// The value of each byte as a digit, or 0xFF for a byte that is none.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(0xFF);
  for (std::uint8_t i = 0; i < 10; ++i) {
    values[std::size_t{'0'} + i] = i;
  }
  for (std::uint8_t i = 0; i < 6; ++i) {
    values[std::size_t{'a'} + i] = values[std::size_t{'A'} + i] = static_cast<std::uint8_t>(10 + i);
  }
  return values;
}();

// Accumulates digits of `kBase` while the value stays at most `limit`.
template <unsigned kBase>
std::optional<std::uint64_t> Magnitude(std::string_view digits, std::uint64_t limit) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : digits) {
    // The cast keeps bytes of 128 and more from becoming negative indexes where char is signed.
    // The mark 0xFF is at least any base used, so one comparison rejects both non-digits and, in
    // base 10, the letters.
    unsigned digit = kDigitValues[static_cast<unsigned char>(c)];
    if (digit >= kBase) {
      return std::nullopt;
    }
    value = value * kBase + digit;
    if (value > limit) {  // limit < 2^33, so the next step cannot overflow
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> ConvertInteger(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  std::string_view hex_digits;
  bool hexadecimal = true;
  // Only one prefix is removed, so in "0xx1" the second "x" is met as a digit and rejected.
  if (token.starts_with('$') || token.starts_with('x') || token.starts_with('X')) {
    hex_digits = token.substr(1);
  } else if (token.starts_with("0x") || token.starts_with("0X")) {
    hex_digits = token.substr(2);
  } else {
    hexadecimal = false;
  }

  if (hexadecimal) {
    std::optional<std::uint64_t> bits = Magnitude<16>(hex_digits, 0xFFFFFFFFu);
    if (!bits) {
      return std::nullopt;
    }
    std::uint32_t value = static_cast<std::uint32_t>(*bits);
    if (negative) {
      // "-$10" becomes 0xFFFFFFF0, which is -16; 0x80000000 negates to itself.
      value = 0u - value;  // two's-complement negation, wrapping
    }
    return static_cast<std::int32_t>(value);
  }

  // The negative side reaches one further, so 2147483648 is accepted only after a "-".
  std::optional<std::uint64_t> magnitude =
      Magnitude<10>(token, negative ? 2147483648u : 2147483647u);
  if (!magnitude) {
    return std::nullopt;
  }
  // In 64 bits, 2147483648 can be held and negated before narrowing.
  std::int64_t value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace chantab::description
