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

// The record index after `index`: a signed 32-bit count that wraps around.
constexpr std::int32_t NextIndex(std::int32_t index) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
}

}  // namespace chantab::table

#endif  // CHANTAB_TABLE_RECORD_H_
