#include "testing/compiled_table.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "driver/compile_in_memory.h"

namespace chantab::testing {

std::string CompiledTable(std::string_view description) {
  Compiled compiled = CompileInMemory(description);
  if (compiled.status != 0 || !compiled.table) {
    throw std::logic_error("chantab ends with status " + std::to_string(compiled.status) +
                           " on: " + std::string(description));
  }
  return std::move(*compiled.table);
}

}  // namespace chantab::testing
