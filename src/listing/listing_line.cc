#include "listing/listing_line.h"

#include <cstdint>
#include <cstring>

#include "table/constellation.h"

namespace chantab::listing {
namespace {

constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// "00", "01", ... "99": two digits a step, half the divisions of one at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Copies `text` to `out` and returns its end. A literal's size is known, so
// the compiler copies it in a move or two.
char* Put(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

// Writes `value` in decimal at `out`, with at least `min_digits` digits (a
// minus sign does not count toward them), and returns the count of bytes.
// There must be room for 11 bytes at `out`; `min_digits` is at most 8.
std::size_t WritePadded(char* out, std::int32_t value, int min_digits) {
  char* const start = out;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  int digits = 1;
  while (digits < 10 && magnitude >= kPowersOfTen[digits]) {
    ++digits;
  }
  char* end = out + digits;
  if (digits < min_digits) {
    Put(out, "00000000");  // the digits overwrite all but the padding
    end = out + min_digits;
  }
  char* first = end;
  while (magnitude >= 100) {
    first -= 2;
    std::memcpy(first, &kDigitPairs[std::size_t{2} * (magnitude % 100)], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    first -= 2;
    std::memcpy(first, &kDigitPairs[std::size_t{2} * magnitude], 2);
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  return static_cast<std::size_t>(end - start);
}

}  // namespace

ListingText::ListingText(const table::ChannelRecord& record) {
  char* out = Put(bytes_.data(), "Record: ");
  out += WritePadded(out, record.index, 4);
  out = Put(out, ", ");
  out += WritePadded(out, record.frequency, 6);
  out = Put(out, ", ");
  out += WritePadded(out, record.symbol_rate, 5);
  out = Put(out, ", ");
  out += WritePadded(out, table::ConstellationSize(record.constellation_code), 0);
  size_ = static_cast<std::size_t>(out - bytes_.data());
}

std::string ListingLine(const table::ChannelRecord& record) {
  return std::string(ListingText(record).view());
}

}  // namespace chantab::listing
