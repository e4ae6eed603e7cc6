// Reads a whole "Tavro.dat" back. The encoder is the reference: a block or
// record is decoded, encoded again, and every byte that comes out different
// was not written by the encoder (a fixed field off its constant, or bytes
// after the name's terminator).
#ifndef CHANTAB_TABLE_DECODER_H_
#define CHANTAB_TABLE_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/record.h"

namespace chantab::table {

// The first byte of a block or record that the encoder would not have written.
struct ForeignByte {
  std::size_t offset;  // in the file
  std::uint8_t found;
  std::uint8_t expected;
};

struct DecodedTable {
  bool whole_header = false;  // false: the file is shorter than the header
  std::string name;
  std::vector<ChannelRecord> records;
  // At most one per header block and per record, in file order.
  std::vector<ForeignByte> foreign_bytes;
  // Bytes after the last whole record; a file of 252 + 36 × N bytes has none.
  std::size_t stray_bytes = 0;
};

// Where `bytes` first differs from `reference` (same size), or nullopt.
std::optional<std::size_t> FirstDifference(std::string_view bytes, std::string_view reference);

// Decodes the header and every whole record of `file`.
DecodedTable DecodeTable(std::string_view file);

}  // namespace chantab::table

#endif  // CHANTAB_TABLE_DECODER_H_
