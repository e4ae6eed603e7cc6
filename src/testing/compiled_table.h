// The table the real compiler makes of a description, for tests that need one.
#ifndef CHANTAB_TESTING_COMPILED_TABLE_H_
#define CHANTAB_TESTING_COMPILED_TABLE_H_

#include <string>
#include <string_view>

namespace chantab::testing {

// The bytes of "Tavro.dat" from `description`, which must compile: any other
// status throws std::logic_error naming it and the description, which fails
// the test that asked.
std::string CompiledTable(std::string_view description);

}  // namespace chantab::testing

#endif  // CHANTAB_TESTING_COMPILED_TABLE_H_
