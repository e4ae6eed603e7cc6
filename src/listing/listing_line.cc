#include "listing/listing_line.h"

#include <cstdint>

#include "table/constellation.h"

namespace chantab::listing {
namespace {

// `value` in decimal with at least `min_digits` digits; a minus sign does not
// count toward them. Built right to left in a local buffer and appended once,
// since this runs three times for every record listed.
void AppendPadded(std::string& text, std::int32_t value, int min_digits) {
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
  text.append(first, static_cast<std::size_t>(end - first));
}

}  // namespace

std::string ListingLine(const table::ChannelRecord& record) {
  std::string line;
  line.reserve(64);
  line += "Record: ";
  AppendPadded(line, record.index, 4);
  line += ", ";
  AppendPadded(line, record.frequency, 6);
  line += ", ";
  AppendPadded(line, record.symbol_rate, 5);
  line += ", ";
  AppendPadded(line, table::ConstellationSize(record.constellation_code), 0);
  return line;
}

}  // namespace chantab::listing
