#include "description/classify.h"

#include "table/constellation.h"

namespace chantab::description {

ValueClass Classify(std::int32_t value) {
  if (table::ConstellationCode(value)) {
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
      record.constellation_code = *table::ConstellationCode(value);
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
