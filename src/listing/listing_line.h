// The record listing: one line per record written.
#ifndef CHANTAB_LISTING_LISTING_LINE_H_
#define CHANTAB_LISTING_LISTING_LINE_H_

#include <string>

#include "table/record.h"

namespace chantab::listing {

// "Record: <index>, <frequency>, <symbol rate>, <constellation size>", the
// numbers zero-padded to 4, 6 and 5 digits (a "-" comes in front of the
// padding), without a line end.
std::string ListingLine(const table::ChannelRecord& record);

}  // namespace chantab::listing

#endif  // CHANTAB_LISTING_LISTING_LINE_H_
