#include "analysis/rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "analysis/check.h"
#include "driver/compile_in_memory.h"

namespace chantab::analysis {
namespace {

using ::testing::Contains;
using ::testing::Pair;

std::string_view Word(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// Each rule's example draws a diagnostic of that rule, and chantab itself
// stops on the example exactly where the rule is an error.
TEST(RulesTest, EachExampleDrawsItsRuleAndStopsChantabOnlyForAnError) {
  for (const Rule& rule : Rules()) {
    SCOPED_TRACE(rule.code);
    std::vector<std::pair<std::string_view, std::string_view>> drawn;
    for (const Diagnostic& diagnostic : CheckDescription(rule.example).diagnostics) {
      drawn.emplace_back(diagnostic.code, Word(diagnostic.severity));
    }
    EXPECT_THAT(drawn, Contains(Pair(rule.code, Word(rule.severity))));
    const Compiled compiled = CompileInMemory(rule.example);
    EXPECT_EQ(compiled.status != 0, rule.severity == Severity::kError)
        << "chantab's status " << compiled.status << ": " << compiled.output << compiled.errors;
  }
}

}  // namespace
}  // namespace chantab::analysis
