// The one reading of UTF-8 in the project: what character stands at a byte,
// how a code point is written, where a cut keeps characters whole.
#ifndef CHANTAB_UNICODE_UTF8_H_
#define CHANTAB_UNICODE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace chantab::unicode {

// What starts at a byte of a text.
struct Utf8Char {
  // 1 to 4 for a valid character; 0 for none: a byte that starts no
  // character, an overlong form, a surrogate, a value past U+10FFFF, or a
  // character the text's end cuts short (`cut`).
  std::size_t length = 0;
  char32_t point = 0;  // the code point of a valid character
  bool cut = false;    // the bytes up to the end may start a character
  friend bool operator==(const Utf8Char&, const Utf8Char&) = default;
};

// The character at text[i], which must exist.
Utf8Char DecodeUtf8(std::string_view text, std::size_t i);

// True when `text` is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 bytes of `point` (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t point);

// True for the bytes 80 to BF, which carry on a character.
constexpr bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// `end` (at most text.size()) moved back to the start of the character whose
// bytes it falls inside, so that text.substr(0, end) keeps whole characters.
std::size_t CharacterBoundary(std::string_view text, std::size_t end);

}  // namespace chantab::unicode

#endif  // CHANTAB_UNICODE_UTF8_H_
