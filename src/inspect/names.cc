#include "inspect/names.h"

#include "description/line_rules.h"
#include "inspect/text.h"
#include "table/format.h"

namespace chantab::inspect {

std::optional<NameFault> NameLineFault(std::string_view name) {
  if (name.empty()) {
    return NameFault{NameFault::Kind::kEmpty, 0, "the table name is empty"};
  }
  if (name.size() > table::kMaxNameLength) {
    return NameFault{
        NameFault::Kind::kTooLong, table::kMaxNameLength,
        "the table name is longer than " + std::to_string(table::kMaxNameLength) + " bytes"};
  }
  // A zero byte ends the stored name; the others end the line or its text.
  std::size_t bad = name.find_first_of(std::string_view(";\r\n\x1a\0", 5));
  if (bad != std::string_view::npos) {
    return NameFault{NameFault::Kind::kByte, bad,
                     "the table name holds " + Printable(name.substr(bad, 1)) +
                         ", which no NAME line can carry"};
  }
  if (description::IsBlank(name.front())) {
    return NameFault{NameFault::Kind::kLeadingBlank, 0,
                     "the table name begins with a blank, which a NAME line trims"};
  }
  if (description::IsBlank(name.back())) {
    return NameFault{NameFault::Kind::kTrailingBlank, name.size() - 1,
                     "the table name ends with a blank, which a NAME line trims"};
  }
  return std::nullopt;
}

}  // namespace chantab::inspect
