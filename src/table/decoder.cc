#include "table/decoder.h"

#include "table/format.h"

namespace chantab::table {
namespace {

void NoteForeignByte(std::string_view bytes, std::string_view reference, std::size_t file_offset,
                     std::vector<ForeignByte>& foreign_bytes) {
  if (std::optional<std::size_t> at = FirstDifference(bytes, reference)) {
    foreign_bytes.push_back(ForeignByte{file_offset + *at, static_cast<std::uint8_t>(bytes[*at]),
                                        static_cast<std::uint8_t>(reference[*at])});
  }
}

}  // namespace

std::optional<std::size_t> FirstDifference(std::string_view bytes, std::string_view reference) {
  for (std::size_t i = 0; i < bytes.size() && i < reference.size(); ++i) {
    if (bytes[i] != reference[i]) {
      return i;
    }
  }
  return std::nullopt;
}

DecodedTable DecodeTable(std::string_view file) {
  DecodedTable table;
  if (file.size() < kHeaderSize) {
    table.stray_bytes = file.size();
    return table;
  }
  table.whole_header = true;
  std::string_view block_a = file.substr(0, kHeaderBlockASize);
  std::string_view block_b = file.substr(kHeaderBlockASize, kHeaderBlockBSize);
  table.name = DecodeName(block_b);
  NoteForeignByte(block_a, EncodeHeaderBlockA(), 0, table.foreign_bytes);
  NoteForeignByte(block_b, EncodeHeaderBlockB(table.name), kHeaderBlockASize, table.foreign_bytes);

  std::size_t offset = kHeaderSize;
  for (; file.size() - offset >= kRecordSize; offset += kRecordSize) {
    std::string_view bytes = file.substr(offset, kRecordSize);
    ChannelRecord record = DecodeRecord(bytes);
    RecordBytes encoded = EncodeRecord(record);
    NoteForeignByte(bytes, std::string_view(encoded.data(), encoded.size()), offset,
                    table.foreign_bytes);
    table.records.push_back(record);
  }
  table.stray_bytes = file.size() - offset;
  return table;
}

}  // namespace chantab::table
