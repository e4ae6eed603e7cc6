#include "description/classify.h"

namespace chantab::description {
namespace {

constexpr std::int32_t kMinFrequency = 50000;
constexpr std::int32_t kMinSymbolRate = 1000;

}  // namespace

std::optional<std::uint8_t> ConstellationCode(std::int32_t size) {
  switch (size) {
    case 16:
      return 2;
    case 32:
      return 3;
    case 64:
      return 4;
    case 128:
      return 5;
    case 256:
      return 6;
    default:
      return std::nullopt;
  }
}

std::int32_t ConstellationSize(std::uint8_t code) {
  return code >= 2 && code <= 6 ? std::int32_t{1} << (code + 2) : 0;
}

ValueClass Classify(std::int32_t value) {
  if (ConstellationCode(value)) {
    return ValueClass::kConstellation;
  }
  if (value >= kMinFrequency) {
    return ValueClass::kFrequency;
  }
  if (value < kMinSymbolRate) {
    return ValueClass::kRecordIndex;
  }
  return ValueClass::kSymbolRate;
}

void ApplyValue(std::int32_t value, table::ChannelRecord& record) {
  switch (Classify(value)) {
    case ValueClass::kConstellation:
      record.constellation_code = *ConstellationCode(value);
      break;
    case ValueClass::kFrequency:
      record.frequency = value;
      break;
    case ValueClass::kRecordIndex:
      record.index = value;
      break;
    case ValueClass::kSymbolRate:
      record.symbol_rate = value;
      break;
  }
}

void ApplyNumberLine(std::span<const std::int32_t> values, table::ChannelRecord& record) {
  for (std::int32_t value : values) {
    ApplyValue(value, record);
  }
}

}  // namespace chantab::description
