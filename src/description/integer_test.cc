/*
 * Runs one table of tokens through ConvertInteger, covering the accepted forms, the limits of each
 * base and malformed input.
 */
#include "description/integer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace chantab::description {
namespace {

// An empty `value` means that the token must be rejected, so a single comparison covers both
// outcomes.
struct IntegerCase {
  std::string token;
  std::optional<std::int32_t> value;
};

TEST(ConvertIntegerTest, AcceptsSignedDecimalAndHexWithin32BitsOnly) {
  // Decimal and hexadecimal differ at the top: "4294967295" is refused, yet "$FFFFFFFF" is the
  // same bits read as -1. Long tokens show that size counts and not length: zeros in front are
  // harmless, while "$1000000000000000F" passes the limit at its ninth digit. Tokens with a NUL
  // carry their length, so that the NUL reaches the converter and is refused as a non-digit.
  const IntegerCase cases[] = {
      {"0", 0},
      {"007", 7},
      {"+7", 7},
      {"-5", -5},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"00000000000000000002147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967295", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"+0x10", 16},
      {"$FFFFFFFF", -1},
      {"0xffff", 65535},
      {"$FfFf", 65535},
      {"$80000000", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"-$FFFFFFFF", 1},
      {"$0000000000FF", 255},
      {"$100000000", std::nullopt},
      {"$1000000000000000F", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"- 5", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"$-1", std::nullopt},
      {"0x-1", std::nullopt},
      {"0$10", std::nullopt},
      {"0xx1", std::nullopt},
      {"$G", std::nullopt},
      {"1 2", std::nullopt},
      {std::string("12\0ab", 5), std::nullopt},
      {std::string("1\0", 2), std::nullopt},
      {"\xb9", std::nullopt},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE("token \"" + c.token + "\"");
    EXPECT_EQ(ConvertInteger(c.token), c.value);
  }
}

}  // namespace
}  // namespace chantab::description
