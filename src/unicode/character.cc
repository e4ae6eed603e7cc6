#include "unicode/character.h"

#include <algorithm>
#include <cstdint>

#include "unicode/tables.h"

namespace chantab::unicode {
namespace {

std::uint32_t KindOf(char32_t point) {
  const Range* end = kRanges + kRangeCount;
  // The last range whose first is at or before `point`; the first range
  // starts at U+0000, so there is one.
  const Range* after = std::upper_bound(
      kRanges, end, point, [](char32_t p, const Range& range) { return p < range.first; });
  return (after - 1)->kind;
}

}  // namespace

bool ShowsNothing(char32_t point) {
  return (KindOf(point) & kEscaped) != 0;
}

std::size_t Columns(char32_t point) {
  return KindOf(point) & kColumnsMask;
}

bool IsLetter(char32_t point) {
  return (KindOf(point) & kLetter) != 0;
}

}  // namespace chantab::unicode
