// What the server's handlers read from a message's params and write into a
// reply: members of a given type, named in the error when missing; members
// that may be missing; positions and ranges.
#ifndef CHANTAB_LSP_PARAMS_H_
#define CHANTAB_LSP_PARAMS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/json.h"
#include "lsp/features.h"
#include "lsp/positions.h"

namespace chantab::lsp {

// A parameter missing or of the wrong type; the text names it.
class BadParams : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

enum class Type { kObject, kArray, kString, kCount };

// json[path...], which must be of `type`; `name` is what json is called in
// the message, "params" for the params themselves.
const analysis::Json& Need(const analysis::Json& json, std::string name,
                           std::initializer_list<std::string_view> path, Type type);
std::string NeedString(const analysis::Json& json, std::string name,
                       std::initializer_list<std::string_view> path);
// json[path...], or null where a member is missing.
const analysis::Json* Find(const analysis::Json& json,
                           std::initializer_list<std::string_view> path);
Position PositionOf(const analysis::Json& json, const std::string& name);
// The params' "range".
std::pair<Position, Position> RangeOf(const analysis::Json& params);

analysis::Json PositionJson(const Position& position);
// The offsets of `span` in the analysed text: its start, and its end, never
// before the start.
std::pair<std::size_t, std::size_t> OffsetsOf(const Analysis& analysis, const Span& span);
analysis::Json RangeJson(const Analysis& analysis, Encoding encoding, const Span& span);
// LSP's TextEdit[] of `edits`.
analysis::Json EditsJson(const Analysis& analysis, Encoding encoding,
                         const std::vector<Edit>& edits);
// chantab's line and byte column (from 1) at the params' "position".
std::pair<std::uint64_t, std::size_t> PlaceOf(const Analysis& analysis, Encoding encoding,
                                              const analysis::Json& params);

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_PARAMS_H_
