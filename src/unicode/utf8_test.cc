#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace chantab::unicode {
namespace {

TEST(Utf8Test, DecodesValidCharactersAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::string text;
    Utf8Char first;
  };
  const Case cases[] = {
      {"ascii", "A", {1, U'A', false}},
      {"two bytes", "\xC3\xA9", {2, 0xE9, false}},
      {"three bytes", "\xE2\x80\xA6", {3, 0x2026, false}},
      {"four bytes", "\xF0\x9F\x93\xBA", {4, 0x1F4FA, false}},
      {"largest", "\xF4\x8F\xBF\xBF", {4, 0x10FFFF, false}},
      {"stray continuation", "\x80", {}},
      {"overlong two", "\xC1\xBF", {}},
      {"overlong three", "\xE0\x9F\xBF", {}},
      {"overlong four", "\xF0\x8F\xBF\xBF", {}},
      {"surrogate", "\xED\xA0\x80", {}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {}},
      {"lead F5", "\xF5\x80\x80\x80", {}},
      {"broken by ascii",
       "\xE2\x80"
       "A",
       {}},
      {"cut by the end", "\xE2\x80", {0, 0, true}},
      {"cut after the lead", "\xF0", {0, 0, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.text, 0), c.first);
    EXPECT_EQ(IsValidUtf8(c.text), c.first.length == c.text.size());
    if (c.first.length > 0) {
      std::string written;
      AppendUtf8(written, c.first.point);
      EXPECT_EQ(written, c.text);
    }
  }
}

TEST(Utf8Test, ACutKeepsWholeCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x80\xA6z";  // a, e acute, ellipsis, z
  const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 7};
  for (std::size_t end = 0; end <= text.size(); ++end) {
    SCOPED_TRACE(end);
    EXPECT_EQ(CharacterBoundary(text, end), expected[end]);
  }
}

}  // namespace
}  // namespace chantab::unicode
