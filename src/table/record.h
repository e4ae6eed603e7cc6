// The channel record: one channel of the table.
#ifndef CHANTAB_TABLE_RECORD_H_
#define CHANTAB_TABLE_RECORD_H_

#include <cstdint>

namespace chantab::table {

// The variable fields of a record, with the values every table starts from.
struct ChannelRecord {
  std::int32_t frequency = 0;           // kilohertz
  std::int32_t index = 0;               // the record index
  std::int32_t symbol_rate = 6875;      // kilosymbols per second
  std::uint8_t constellation_code = 4;  // log2(constellation size) - 2

  friend bool operator==(const ChannelRecord&, const ChannelRecord&) = default;
};

}  // namespace chantab::table

#endif  // CHANTAB_TABLE_RECORD_H_
