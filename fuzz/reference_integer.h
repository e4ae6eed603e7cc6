// The integer conversion written down a second time, as plainly as the
// grammar reads, for the fuzz harnesses to hold the real one against.
#ifndef CHANTAB_FUZZ_REFERENCE_INTEGER_H_
#define CHANTAB_FUZZ_REFERENCE_INTEGER_H_

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace chantab::fuzz {

inline bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline std::optional<std::int32_t> ReferenceInteger(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  bool hexadecimal = false;
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (token.starts_with(prefix)) {
      hexadecimal = true;
      token.remove_prefix(prefix.size());
      break;
    }
  }
  if (token.empty()) {
    return std::nullopt;
  }
  for (char c : token) {
    if (!(hexadecimal ? IsHexDigit(c) : IsDecimalDigit(c))) {
      return std::nullopt;
    }
  }
  while (token.size() > 1 && token[0] == '0') {
    token.remove_prefix(1);
  }
  // With leading zeros gone, more digits than FFFFFFFF or 2147483648 have is out of range.
  if (token.size() > (hexadecimal ? 8u : 10u)) {
    return std::nullopt;
  }
  std::uint64_t magnitude =
      std::strtoull(std::string(token).c_str(), nullptr, hexadecimal ? 16 : 10);
  if (hexadecimal) {
    auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? ~bits + 1u : bits);
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) {
    return std::nullopt;
  }
  auto wide = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -wide : wide);
}

}  // namespace chantab::fuzz

#endif  // CHANTAB_FUZZ_REFERENCE_INTEGER_H_
