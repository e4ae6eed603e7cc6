// The record listing: one line per record written.
#ifndef CHANTAB_LISTING_LISTING_LINE_H_
#define CHANTAB_LISTING_LISTING_LINE_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "table/record.h"

namespace chantab::listing {

// "Record: <index>, <frequency>, <symbol rate>, <constellation size>", the
// numbers zero-padded to 4, 6 and 5 digits (a "-" comes in front of the
// padding), without a line end. Formatted in place: a run may list a million
// records, so a line allocates nothing.
class ListingText {
 public:
  explicit ListingText(const table::ChannelRecord& record);

  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  // "Record: ", four numbers of at most 11 characters and three ", ".
  std::array<char, 8 + 4 * 11 + 3 * 2> bytes_;
  std::size_t size_ = 0;
};

// One line on its own, for callers that keep it.
std::string ListingLine(const table::ChannelRecord& record);

}  // namespace chantab::listing

#endif  // CHANTAB_LISTING_LISTING_LINE_H_
