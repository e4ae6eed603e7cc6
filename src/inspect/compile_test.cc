#include "inspect/compile.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::inspect {
namespace {

TEST(CompileTest, RunsTheCompilerWithItsOwnStatusesAndOutput) {
  // Record bytes written by hand: frequency, 40 00 00 00, index, rate, code, 01.
  const std::string record0(
      "\0\0\0\0\0\0\0\0\x90\x3B\x07\0\0\0\0\0\x40\0\0\0\0\0\0\0\xF4\x1A\0\0\x06\x01\0\0\0\0\0\0",
      36);
  struct Case {
    const char* name;
    std::string description;
    bool listing;
    int status;
    std::string output;
    std::size_t table_size;  // 0: no table made
  };
  const Case cases[] = {
      {"compiles", "NAME = N\n474000, 6900, 256\n", false, 0, "", 288},
      {"lists", "NAME = N\n474000, 6900, 256\n", true, 0, "Record: 0000, 474000, 06900, 256\r\n",
       288},
      {"stops_in_the_record_pass", "NAME = N\n474000, 6900, 256\nx\n482000\n", false, 4,
       "Conversion error\r\n", 288},
      {"stops_in_the_name_pass", "474000\n", false, 2, "Missing \"Name = ...\"\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Compiled compiled = CompileInMemory(c.description, c.listing);
    EXPECT_EQ(compiled.status, c.status);
    EXPECT_EQ(compiled.output, c.output);
    EXPECT_EQ(compiled.errors, "");
    if (c.table_size == 0) {
      EXPECT_FALSE(compiled.table.has_value());
    } else {
      ASSERT_TRUE(compiled.table.has_value());
      EXPECT_EQ(compiled.table->size(), c.table_size);
      EXPECT_EQ(compiled.table->substr(252, 36), record0);
    }
  }
}

}  // namespace
}  // namespace chantab::inspect
