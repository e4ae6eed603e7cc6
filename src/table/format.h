// The layout of "Tavro.dat": a 252-byte header, then one 36-byte record per
// channel. All multi-byte fields are little-endian, blocks are packed, and
// every byte not named here is zero.
//
//   header block A (128 bytes)  0: 01   100: 40
//   header block B (124 bytes)  8: F1   9..72: table name, zero-padded
//                               73: 00 (the name's terminator, always)
//                               76: 08 01   96: 40 00 00 00   116: 07 00
//   record (36 bytes)           8: frequency (i32)   16: 40 00 00 00
//                               20: record index (i32)   24: symbol rate (i32)
//                               28: constellation code (u8)   29: 01
#ifndef CHANTAB_TABLE_FORMAT_H_
#define CHANTAB_TABLE_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "table/record.h"

namespace chantab::table {

inline constexpr char kFileName[] = "Tavro.dat";

inline constexpr std::size_t kHeaderBlockASize = 128;
inline constexpr std::size_t kHeaderBlockBSize = 124;
inline constexpr std::size_t kHeaderSize = kHeaderBlockASize + kHeaderBlockBSize;
inline constexpr std::size_t kRecordSize = 36;
static_assert(kHeaderSize == 252);

inline constexpr std::size_t kNameOffset = 9;  // within block B
inline constexpr std::size_t kMaxNameLength = 64;

inline constexpr std::size_t kFrequencyOffset = 8;
inline constexpr std::size_t kIndexOffset = 20;
inline constexpr std::size_t kSymbolRateOffset = 24;
inline constexpr std::size_t kConstellationOffset = 28;

// A field whose value is the same in every table.
struct FixedField {
  std::size_t offset;
  std::size_t width;
  std::uint32_t value;
};
inline constexpr std::array<FixedField, 2> kBlockAFixedFields{{{0, 1, 1}, {100, 1, 64}}};
inline constexpr std::array<FixedField, 4> kBlockBFixedFields{
    {{8, 1, 0xF1}, {76, 2, 264}, {96, 4, 64}, {116, 2, 7}}};
inline constexpr std::array<FixedField, 2> kRecordFixedFields{{{16, 4, 64}, {29, 1, 1}}};

using RecordBytes = std::array<char, kRecordSize>;

using HeaderBlockABytes = std::array<char, kHeaderBlockASize>;
using HeaderBlockBBytes = std::array<char, kHeaderBlockBSize>;

// The header blocks, on the stack: the compiler's run allocates nothing for them.
HeaderBlockABytes HeaderBlockA();
// `name` holds 1 to 64 bytes; a zero byte inside it ends what is stored.
HeaderBlockBBytes HeaderBlockB(std::string_view name);
// The same bytes as strings.
std::string EncodeHeaderBlockA();
std::string EncodeHeaderBlockB(std::string_view name);
RecordBytes EncodeRecord(const ChannelRecord& record);

// The variable fields of a record's bytes. Fixed fields are not looked at.
ChannelRecord DecodeRecord(std::string_view bytes);
// The table name stored in header block B's bytes.
std::string DecodeName(std::string_view block_b);

}  // namespace chantab::table

#endif  // CHANTAB_TABLE_FORMAT_H_
