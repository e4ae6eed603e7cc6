// What a NAME line can carry.
#ifndef CHANTAB_INSPECT_NAMES_H_
#define CHANTAB_INSPECT_NAMES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace chantab::inspect {

// Why no "NAME = ..." line can give `name` as the table name, with the
// position in `name` it concerns; nullopt when one can.
struct NameFault {
  enum class Kind { kEmpty, kTooLong, kByte, kLeadingBlank, kTrailingBlank };
  Kind kind;
  std::size_t position;
  std::string reason;
};
std::optional<NameFault> NameLineFault(std::string_view name);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_NAMES_H_
