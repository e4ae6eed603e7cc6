// How chantab-inspect shows bytes of unknown character set: in messages, in
// JSON and in XML.
#ifndef CHANTAB_ANALYSIS_TEXT_H_
#define CHANTAB_ANALYSIS_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace chantab::analysis {

// `text` for a message or a comment, one rule everywhere: valid UTF-8 stays
// as it is, except for characters that show nothing or move text around
// (unicode::ShowsNothing: controls, format characters such as the byte-order
// mark, default-ignorable ones), whose bytes become \xNN, as does every byte
// that is no part of valid UTF-8.
std::string Printable(std::string_view text);

// `text` between double quotes by Printable's rule, with `"` and `\` inside
// it escaped as \" and \\, so that two different texts never look the same.
std::string InQuotes(std::string_view text);

// Printable(text) in at most `columns` terminal columns (`columns` > 3):
// shortened where it does not fit, to whole characters and whole \xNN
// escapes, then "...". *width gets the columns that the result fills: an
// escape four, a character those of unicode::Columns (a wide East Asian
// character or emoji two, a combining mark none).
std::string PrintableInColumns(std::string_view text, std::size_t columns, std::size_t* width);

// A comment line of a description file, with its line end: "; ", then
// `quoted` made printable, then `rest`. `quoted` is shortened, ending in
// "...", so that the whole comment stays inside the compiler's reach and no
// text of it counts again. `rest` must be short, plain text.
std::string CommentLine(std::string_view quoted, std::string_view rest = {});

// "1 record", "2 records": `count` and `word`, with an "s" unless count is 1.
std::string Plural(std::size_t count, std::string_view word);

// How many letters of any script (unicode::IsLetter) `text` holds, read as
// UTF-8 or, when it is none, as Latin-1.
std::size_t Letters(std::string_view text);

// True when all of `text` is valid UTF-8.
bool IsUtf8(std::string_view text);

// Each byte of `text` as two lower-case hexadecimal digits.
std::string HexBytes(std::string_view text);

// `text` as UTF-8, or as XML text in UTF-8: valid UTF-8 stays as it is, and
// in any other text each byte of 128 or more is taken as Latin-1, since table
// names carry no character set. In XML, a character that XML 1.0 cannot
// carry or advises against (controls, noncharacters such as U+FFFE) becomes
// U+FFFD.
std::string AsUtf8(std::string_view text);
std::string EscapeXml(std::string_view text);

// `text` in double quotes, made printable and cut to 64 bytes ("...") so that
// a long line stays readable in a message.
std::string Quoted(std::string_view text);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_TEXT_H_
