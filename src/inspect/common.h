// Small pieces the commands of chantab-inspect share.
#ifndef CHANTAB_INSPECT_COMMON_H_
#define CHANTAB_INSPECT_COMMON_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "description/line_reader.h"

namespace chantab::inspect {

// Hands out the bytes of a string held elsewhere, which must outlive it.
class StringSource final : public description::ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

// The whole content of the file at `path`, or nullopt with *error saying why.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error);

// Why no "NAME = ..." line can give `name` as the table name, with the
// position in `name` it concerns; nullopt when one can.
struct NameFault {
  enum class Kind { kEmpty, kTooLong, kByte, kLeadingBlank, kTrailingBlank };
  Kind kind;
  std::size_t position;
  std::string reason;
};
std::optional<NameFault> NameLineFault(std::string_view name);

// `text` for a message: bytes below 32 and 127 become \xNN, the rest stays.
std::string Printable(std::string_view text);

// `text` as the inside of a JSON string, or as XML text. Output is UTF-8:
// valid UTF-8 stays as it is, and in any other text each byte of 128 or more
// is taken as Latin-1, since table names carry no character set.
std::string EscapeJson(std::string_view text);
std::string EscapeXml(std::string_view text);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_COMMON_H_
