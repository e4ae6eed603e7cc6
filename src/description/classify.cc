/*
 * Sorts a number into one of four classes by its value alone and stores it in the record field of
 * that class. ApplyNumberLine passes each value to ApplyValue, which relies on Classify for the
 * choice, so order within a line matters only between values of the same class. The texts of
 * ClassRule are built from the same constants that Classify tests.
 */
#include "description/classify.h"

#include "table/constellation.h"

namespace chantab::description {

ValueClass Classify(std::int32_t value) {
  // Must come first: the sizes all lie below kMinSymbolRate, so 64 would otherwise end up as a
  // record index.
  if (table::ConstellationCode(value)) {
    return ValueClass::kConstellation;
  }
  if (value >= kMinFrequency) {
    return ValueClass::kFrequency;
  }
  // Negative numbers land here too. What passes, such as 6900, lies between the two thresholds.
  if (value < kMinSymbolRate) {
    return ValueClass::kRecordIndex;
  }
  return ValueClass::kSymbolRate;
}

void ApplyValue(std::int32_t value, table::ChannelRecord& record) {
  switch (Classify(value)) {
    case ValueClass::kConstellation:
      // The dereference relies on Classify having returned this class only when ConstellationCode
      // gave a result for the same value.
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

// Fields that no value addresses keep what the record held before; an empty line changes nothing.
void ApplyNumberLine(std::span<const std::int32_t> values, table::ChannelRecord& record) {
  for (std::int32_t value : values) {
    ApplyValue(value, record);
  }
}

std::string_view ClassName(ValueClass value_class) {
  switch (value_class) {
    case ValueClass::kConstellation:
      return "constellation size";
    case ValueClass::kFrequency:
      return "frequency";
    case ValueClass::kRecordIndex:
      return "record index";
    case ValueClass::kSymbolRate:
      return "symbol rate";
  }
  return "value";
}

std::string ClassRule(ValueClass value_class) {
  switch (value_class) {
    case ValueClass::kConstellation: {
      std::string sizes;
      // Joins the sizes with commas and puts " or " before the last one.
      for (std::size_t i = 0; i < table::kConstellationSizes.size(); ++i) {
        sizes += (i == 0                                       ? ""
                  : i + 1 == table::kConstellationSizes.size() ? " or "
                                                               : ", ") +
                 std::to_string(table::kConstellationSizes[i]);
      }
      return "exactly " + sizes + " is a constellation size";
    }
    case ValueClass::kFrequency:
      return std::to_string(kMinFrequency) + " or more is a frequency in kHz";
    case ValueClass::kRecordIndex:
      return "below " + std::to_string(kMinSymbolRate) +
             " is a record index; the records after it count on from it";
    case ValueClass::kSymbolRate:
      return std::to_string(kMinSymbolRate) + " to " + std::to_string(kMaxSymbolRate) +
             " is a symbol rate in kS/s";
  }
  return "";
}

}  // namespace chantab::description
