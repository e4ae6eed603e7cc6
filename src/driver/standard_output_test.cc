/*
 * Drives StandardOutput against a fake stream that records each write and can be told to refuse.
 * One test fixes when bytes are handed over, the other what is left after a refusal.
 */
#include "driver/standard_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/failure.h"
#include "testing/fake_host.h"

namespace chantab {
namespace {

using platform::StandardStream;
using testing::FakeStream;

TEST(StandardOutputTest, HandsOverAFullBufferAtALineEndAndLongLinesWhole) {
  std::vector<std::string> events;
  FakeStream stream("stdout", events);
  StandardOutput out(stream);
  const std::string line(100, 'a');
  std::string expected;
  // Forty lines make 4080 bytes, still under 4096, so the single write must come from the 41st.
  for (int i = 0; i < 41; ++i) {  // 41 lines of 102 bytes: 4182, past the buffer
    out.WriteLine(line);
    expected += line + "\r\n";
  }
  ASSERT_EQ(stream.writes.size(), 1u);
  EXPECT_EQ(stream.writes[0], expected);

  out.WriteLine("short");
  const std::string longest(3 * StandardOutput::kBufferSize, 'b');
  out.WriteLine(longest);
  out.WriteLine("after");
  out.Flush();
  EXPECT_EQ(stream.text, expected + "short\r\n" + longest + "\r\nafter\r\n");
  out.Flush();  // nothing left: no empty write
  // The full buffer, "short", the long text, its CR LF and "after" make five.
  EXPECT_EQ(stream.writes.size(), 5u);
}

TEST(StandardOutputTest, RefusedTextThrowsAndIsNotOfferedAgain) {
  std::vector<std::string> events;
  FakeStream stream("stdout", events);
  StandardOutput out(stream);
  out.WriteLine("lost");
  // Set after WriteLine, which only buffered the line, so the refusal surfaces in Flush.
  stream.fail = platform::OsError{28, platform::ErrorMeaning::kOther, "No space left on device"};
  EXPECT_THROW(out.Flush(), EInOutError);
  stream.fail.reset();
  out.WriteLine("next");
  out.Flush();
  EXPECT_EQ(stream.text, "next\r\n");
}

}  // namespace
}  // namespace chantab
