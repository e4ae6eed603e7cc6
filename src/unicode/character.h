// What the companion needs to know of a Unicode code point to show it: from
// the table generated from the Unicode Character Database (tables.h).
#ifndef CHANTAB_UNICODE_CHARACTER_H_
#define CHANTAB_UNICODE_CHARACTER_H_

#include <cstddef>

namespace chantab::unicode {

// True for a character that shows nothing or moves text around, so that two
// different texts would look the same: controls (Cc), format characters
// (Cf), the line and paragraph separators (Zl, Zp) and every
// Default_Ignorable_Code_Point.
bool ShowsNothing(char32_t point);

// The terminal columns a character takes when shown as it is: none for a
// combining mark (Mn, Me) and for a Hangul vowel or final consonant jamo,
// which join the syllable before them; two for an East Asian wide or
// full-width one (East_Asian_Width W or F), emoji among them; one for the
// rest, code points not yet assigned included.
std::size_t Columns(char32_t point);

// True for a letter of any script (general category Lu, Ll, Lt, Lm or Lo).
bool IsLetter(char32_t point);

}  // namespace chantab::unicode

#endif  // CHANTAB_UNICODE_CHARACTER_H_
