// Constellation sizes and the codes that the table stores for them: the code
// is log2(size) - 2, so 16 to 256 become 2 to 6.
#ifndef CHANTAB_TABLE_CONSTELLATION_H_
#define CHANTAB_TABLE_CONSTELLATION_H_

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace chantab::table {

inline constexpr std::array<std::int32_t, 5> kConstellationSizes{16, 32, 64, 128, 256};
inline constexpr std::uint8_t kMinConstellationCode = 2;
inline constexpr std::uint8_t kMaxConstellationCode = 6;

// The code stored for a constellation size, such as 4 for 64.
constexpr std::optional<std::uint8_t> ConstellationCode(std::int32_t size) {
  // The sizes are the powers of two from 16 to 256: one test instead of five.
  if (size < kConstellationSizes.front() || size > kConstellationSizes.back() ||
      (size & (size - 1)) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(std::countr_zero(static_cast<std::uint32_t>(size)) - 2);
}

// The size of a constellation code 2 to 6, such as 64 for 4; 0 for any other code.
constexpr std::int32_t ConstellationSize(std::uint8_t code) {
  return code >= kMinConstellationCode && code <= kMaxConstellationCode
             ? std::int32_t{1} << (code + 2)
             : 0;
}

}  // namespace chantab::table

#endif  // CHANTAB_TABLE_CONSTELLATION_H_
