#include "listing/listing_line.h"

#include <cstdint>

#include "description/classify.h"

namespace chantab::listing {
namespace {

// `value` in decimal with at least `min_digits` digits; a minus sign does not
// count toward them.
void AppendPadded(std::string& text, std::int32_t value, int min_digits) {
  std::int64_t wide = value;
  if (wide < 0) {
    text += '-';
    wide = -wide;
  }
  char digits[16];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + wide % 10);
    wide /= 10;
  } while (wide != 0);
  for (int i = count; i < min_digits; ++i) {
    text += '0';
  }
  while (count > 0) {
    text += digits[--count];
  }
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
  AppendPadded(line, description::ConstellationSize(record.constellation_code), 0);
  return line;
}

}  // namespace chantab::listing
