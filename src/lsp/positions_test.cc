#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::lsp {
namespace {

TEST(PositionsTest, ByteOffsetsBecomeTheClientsPositionsAndBack) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t offset;
    Position utf8;
    Position utf16;
  };
  const Case cases[] = {
      {"ASCII", "NAME = A\n474000, 16\n", 17, {1, 8}, {1, 8}},
      {"two-byte character", "NAME = Z\xC3\xBCri\n474000\n", 10, {0, 10}, {0, 9}},
      {"four-byte character: two UTF-16 units", "\xF0\x9F\x93\xBA x", 5, {0, 5}, {0, 3}},
      {"CR LF ends a line", "a\r\nb", 3, {1, 0}, {1, 0}},
      {"a lone CR ends the client's line", "a\rbc", 3, {1, 1}, {1, 1}},
      {"a byte that is no UTF-8 counts as one unit", "\xFF\xFEz", 2, {0, 2}, {0, 2}},
      {"end of the document", "ab\n", 3, {1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineIndex index(c.text);
    EXPECT_EQ(index.ToClient(c.offset, Encoding::kUtf8), c.utf8);
    EXPECT_EQ(index.ToClient(c.offset, Encoding::kUtf16), c.utf16);
    EXPECT_EQ(index.ToOffset(c.utf8, Encoding::kUtf8), c.offset);
    EXPECT_EQ(index.ToOffset(c.utf16, Encoding::kUtf16), c.offset);
  }
}

TEST(PositionsTest, ClientPositionsOutsideTheTextAreKeptInside) {
  LineIndex index("ab\r\n\xC3\xA9z\r\n");
  EXPECT_EQ(index.ToOffset({0, 99}, Encoding::kUtf16), 2u);  // in front of CR LF
  EXPECT_EQ(index.ToOffset({1, 1}, Encoding::kUtf16), 6u);   // after the two-byte character
  EXPECT_EQ(index.ToOffset({7, 0}, Encoding::kUtf8), 9u);    // past the last line
  EXPECT_EQ(index.ToClient(99, Encoding::kUtf8), (Position{2, 0}));
}

TEST(PositionsTest, ChantabCountsLinesByLfAlone) {
  // A lone CR joins the text around it for chantab: one line, where the client sees two.
  LineIndex index("NAME = A\n4740\r00\nx");
  EXPECT_EQ(index.chantab_lines(), 3u);
  EXPECT_EQ(index.ChantabLine(2), "4740\r00");
  EXPECT_EQ(index.ChantabLine(3), "x");
  EXPECT_EQ(index.ChantabLine(4), "");
  EXPECT_EQ(index.OffsetOf(2, 6), 14u);
  EXPECT_EQ(index.ChantabLineAt(14), 2u);
  EXPECT_EQ(index.ToClient(14, Encoding::kUtf8), (Position{2, 0}));
  EXPECT_EQ(index.ChantabLineAt(17), 3u);
}

}  // namespace
}  // namespace chantab::lsp
