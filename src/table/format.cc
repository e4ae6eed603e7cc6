#include "table/format.h"

#include <algorithm>

namespace chantab::table {
namespace {

constexpr void PutLittleEndian(char* bytes, std::size_t width, std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t GetLittleEndian(const char* bytes, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

template <std::size_t N>
constexpr void PutFixedFields(char* bytes, const std::array<FixedField, N>& fields) {
  for (const FixedField& field : fields) {
    PutLittleEndian(bytes + field.offset, field.width, field.value);
  }
}

// The bytes every record starts from, computed once: its fixed fields.
constexpr RecordBytes kRecordFixedBytes = [] {
  RecordBytes bytes{};
  PutFixedFields(bytes.data(), kRecordFixedFields);
  return bytes;
}();

}  // namespace

HeaderBlockABytes HeaderBlockA() {
  HeaderBlockABytes block{};
  PutFixedFields(block.data(), kBlockAFixedFields);
  return block;
}

HeaderBlockBBytes HeaderBlockB(std::string_view name) {
  HeaderBlockBBytes block{};
  PutFixedFields(block.data(), kBlockBFixedFields);
  name = name.substr(0, std::min(name.find('\0'), kMaxNameLength));
  std::copy(name.begin(), name.end(), block.begin() + kNameOffset);
  return block;
}

std::string EncodeHeaderBlockA() {
  HeaderBlockABytes block = HeaderBlockA();
  return std::string(block.data(), block.size());
}

std::string EncodeHeaderBlockB(std::string_view name) {
  HeaderBlockBBytes block = HeaderBlockB(name);
  return std::string(block.data(), block.size());
}

RecordBytes EncodeRecord(const ChannelRecord& record) {
  RecordBytes bytes = kRecordFixedBytes;
  PutLittleEndian(&bytes[kFrequencyOffset], 4, static_cast<std::uint32_t>(record.frequency));
  PutLittleEndian(&bytes[kIndexOffset], 4, static_cast<std::uint32_t>(record.index));
  PutLittleEndian(&bytes[kSymbolRateOffset], 4, static_cast<std::uint32_t>(record.symbol_rate));
  bytes[kConstellationOffset] = static_cast<char>(record.constellation_code);
  return bytes;
}

ChannelRecord DecodeRecord(std::string_view bytes) {
  ChannelRecord record;
  record.frequency = static_cast<std::int32_t>(GetLittleEndian(&bytes[kFrequencyOffset], 4));
  record.index = static_cast<std::int32_t>(GetLittleEndian(&bytes[kIndexOffset], 4));
  record.symbol_rate = static_cast<std::int32_t>(GetLittleEndian(&bytes[kSymbolRateOffset], 4));
  record.constellation_code = static_cast<std::uint8_t>(bytes[kConstellationOffset]);
  return record;
}

std::string DecodeName(std::string_view block_b) {
  std::string_view field = block_b.substr(kNameOffset, kMaxNameLength);
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace chantab::table
