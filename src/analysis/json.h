// JSON for the companion's output and its language server, through one
// library. Only the few files that build or read JSON include this header:
// the library is large and costs each of them compile time.
#ifndef CHANTAB_ANALYSIS_JSON_H_
#define CHANTAB_ANALYSIS_JSON_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "table/record.h"

namespace chantab::analysis {

// Objects keep their keys in the order they were set.
using Json = nlohmann::ordered_json;

// A record as every command writes it: {"index", "frequency_khz",
// "symbol_rate_ksps", "constellation"}; a constellation code outside 2 to 6
// gives "constellation": null and "constellation_code" with the code.
Json RecordJson(const table::ChannelRecord& record);

// Sets object[key] to the table name `name` as text: valid UTF-8 as it is,
// any other name read byte by byte as Latin-1, which a UTF-8 name may read
// the same as; such a name also gets object[key + "_hex"], its bytes in
// hexadecimal.
void PutName(Json& object, const std::string& key, std::string_view name);

// Appends `text` to `out` as a JSON string, as Json's dump with the replace
// handler writes it: bytes that are no UTF-8 become U+FFFD. For writers that
// make long JSON as text rather than as a tree of values.
void AppendJsonString(std::string& out, std::string_view text);

// `value` as the companion prints it, ending in a line end: the members of
// the outer object one a line, the elements of its arrays one a line, the
// rest on that line, with a blank after each ":" and ",".
std::string JsonText(const Json& value);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_JSON_H_
