#include "description/integer.h"

namespace chantab::description {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Accumulates digits of `base` while the value stays at most `limit`.
std::optional<std::uint64_t> Magnitude(std::string_view digits, unsigned base,
                                       std::uint64_t limit) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : digits) {
    int digit = base == 16 ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * base + static_cast<unsigned>(digit);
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
  if (token.starts_with('$') || token.starts_with('x') || token.starts_with('X')) {
    hex_digits = token.substr(1);
  } else if (token.starts_with("0x") || token.starts_with("0X")) {
    hex_digits = token.substr(2);
  } else {
    hexadecimal = false;
  }

  if (hexadecimal) {
    std::optional<std::uint64_t> bits = Magnitude(hex_digits, 16, 0xFFFFFFFFu);
    if (!bits) {
      return std::nullopt;
    }
    std::uint32_t value = static_cast<std::uint32_t>(*bits);
    if (negative) {
      value = 0u - value;  // two's-complement negation, wrapping
    }
    return static_cast<std::int32_t>(value);
  }

  std::optional<std::uint64_t> magnitude =
      Magnitude(token, 10, negative ? 2147483648u : 2147483647u);
  if (!magnitude) {
    return std::nullopt;
  }
  std::int64_t value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace chantab::description
