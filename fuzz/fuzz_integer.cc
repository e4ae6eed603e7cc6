// The integer conversion accepts a token exactly when the plain reading of
// its grammar does, and then with the same value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "description/integer.h"
#include "reference_integer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view token(reinterpret_cast<const char*>(data), size);
  std::optional<std::int32_t> actual = chantab::description::ConvertInteger(token);
  std::optional<std::int32_t> expected = chantab::fuzz::ReferenceInteger(token);
  if (actual != expected) {
    std::fprintf(stderr, "token \"%.*s\": converted %s%d, expected %s%d\n",
                 static_cast<int>(token.size()), token.data(), actual ? "" : "rejected ",
                 actual.value_or(0), expected ? "" : "rejected ", expected.value_or(0));
    std::abort();
  }
  return 0;
}
