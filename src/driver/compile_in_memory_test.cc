#include "driver/compile_in_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace chantab {
namespace {

// Every allocation this test program makes, counted by the operator new below.
std::atomic<std::size_t> allocations{0};

TEST(CompileInMemoryTest, RunsTheCompilerWithItsOwnStatusesAndOutput) {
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

// The allocations of one run on `records` number lines.
std::size_t AllocationsOfRun(int records, bool listing) {
  std::string description = "NAME = N\n";
  for (int i = 0; i < records; ++i) {
    description += "474000, 6900, 256 ; a channel\n";
  }
  std::size_t before = allocations.load();
  Compiled compiled = CompileInMemory(description, listing);
  std::size_t count = allocations.load() - before;
  EXPECT_EQ(compiled.status, 0);
  EXPECT_EQ(compiled.table->size(), 252 + 36 * static_cast<std::size_t>(records));
  return count;
}

TEST(CompileInMemoryTest, AllocatesNothingPerRecordWithOrWithoutTheListing) {
  for (bool listing : {false, true}) {
    SCOPED_TRACE(listing ? "listing" : "no listing");
    // Only the captured table and listing grow with the records, each by
    // doubling its capacity: a few dozen allocations more, not one a record.
    std::size_t few = AllocationsOfRun(100, listing);
    std::size_t many = AllocationsOfRun(20000, listing);
    EXPECT_LT(many - few, 100u) << few << " allocations for 100 records, " << many << " for 20000";
  }
}

}  // namespace
}  // namespace chantab

// Counts, then allocates as the standard one does; the forms of operator new
// and delete that are not replaced here come down to these.
void* operator new(std::size_t size) {
  chantab::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
