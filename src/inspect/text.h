// How chantab-inspect shows bytes of unknown character set: in messages, in
// JSON and in XML.
#ifndef CHANTAB_INSPECT_TEXT_H_
#define CHANTAB_INSPECT_TEXT_H_

#include <string>
#include <string_view>

namespace chantab::inspect {

// `text` for a message: bytes below 32 and 127 become \xNN, the rest stays.
std::string Printable(std::string_view text);

// `text` as the inside of a JSON string, or as XML text. Output is UTF-8:
// valid UTF-8 stays as it is, and in any other text each byte of 128 or more
// is taken as Latin-1, since table names carry no character set.
std::string EscapeJson(std::string_view text);
std::string EscapeXml(std::string_view text);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_TEXT_H_
