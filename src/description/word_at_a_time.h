// Eight bytes at a time: the words that the line reader's scan and the record
// rule's digit reading share.
#ifndef CHANTAB_DESCRIPTION_WORD_AT_A_TIME_H_
#define CHANTAB_DESCRIPTION_WORD_AT_A_TIME_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace chantab::description::words {

// The tricks below need the first byte of a word in its low bits; elsewhere
// callers go byte by byte.
inline constexpr bool kUsable = std::endian::native == std::endian::little;

inline constexpr std::uint64_t kEachByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = kEachByte * 0x80;

// The eight bytes from `bytes` on, which must all be readable.
inline std::uint64_t Load(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Which byte (0 to 7) of a word holds the lowest high bit set in `marks`,
// which must not be 0.
inline std::size_t FirstMarked(std::uint64_t marks) {
  return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

}  // namespace chantab::description::words

#endif  // CHANTAB_DESCRIPTION_WORD_AT_A_TIME_H_
