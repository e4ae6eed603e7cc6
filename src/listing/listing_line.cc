#include "listing/listing_line.h"

#include <cstdint>

#include "table/constellation.h"

namespace chantab::listing {
namespace {

// Writes `value` in decimal at `out`, with at least `min_digits` digits (a
// minus sign does not count toward them), and returns the end. Built right to
// left in a local buffer, since this runs three times for every record listed.
char* AppendPadded(char* out, std::int32_t value, int min_digits) {
  char buffer[16];  // a sign, up to 10 digits, padding up to min_digits
  char* const end = buffer + sizeof buffer;
  char* first = end;
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (end - first < min_digits) {
    *--first = '0';
  }
  if (value < 0) {
    *--first = '-';
  }
  while (first != end) {
    *out++ = *first++;
  }
  return out;
}

char* AppendText(char* out, std::string_view text) {
  for (char c : text) {
    *out++ = c;
  }
  return out;
}

}  // namespace

ListingText::ListingText(const table::ChannelRecord& record) {
  char* out = AppendText(bytes_.data(), "Record: ");
  out = AppendPadded(out, record.index, 4);
  out = AppendText(out, ", ");
  out = AppendPadded(out, record.frequency, 6);
  out = AppendText(out, ", ");
  out = AppendPadded(out, record.symbol_rate, 5);
  out = AppendText(out, ", ");
  out = AppendPadded(out, table::ConstellationSize(record.constellation_code), 0);
  size_ = static_cast<std::size_t>(out - bytes_.data());
}

std::string ListingLine(const table::ChannelRecord& record) {
  return std::string(ListingText(record).view());
}

}  // namespace chantab::listing
