#include "testing/compiled_table.h"

#include <gtest/gtest.h>

#include "inspect/compile.h"

namespace chantab::testing {

std::string CompiledTable(std::string_view description) {
  inspect::Compiled compiled = inspect::CompileInMemory(description);
  EXPECT_EQ(compiled.status, 0) << description;
  return compiled.table.value_or("");
}

}  // namespace chantab::testing
