#include "inspect/names.h"

#include <gtest/gtest.h>

#include <string>

#include "inspect/text.h"

namespace chantab::inspect {
namespace {

TEST(NamesTest, TellsWhichNamesNoNameLineCanGive) {
  struct Case {
    std::string name;
    std::optional<NameFault::Kind> kind;
    std::size_t position;
  };
  const Case cases[] = {
      {"Kabel = 1, 2", std::nullopt, 0},
      {std::string(64, 'n'), std::nullopt, 0},
      {"", NameFault::Kind::kEmpty, 0},
      {std::string(65, 'n'), NameFault::Kind::kTooLong, 64},
      {"a;b", NameFault::Kind::kByte, 1},
      {"ab\r", NameFault::Kind::kByte, 2},
      {"a\x1a", NameFault::Kind::kByte, 1},
      {" a", NameFault::Kind::kLeadingBlank, 0},
      {"a\t", NameFault::Kind::kTrailingBlank, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.name));
    std::optional<NameFault> fault = NameLineFault(c.name);
    ASSERT_EQ(fault.has_value(), c.kind.has_value());
    if (fault) {
      EXPECT_EQ(fault->kind, *c.kind);
      EXPECT_EQ(fault->position, c.position);
    }
  }
}

}  // namespace
}  // namespace chantab::inspect
