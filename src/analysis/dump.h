// `dump`: a table file back as text: a description file that compiles to
// the same bytes, the compiler's listing, or JSON.
#ifndef CHANTAB_ANALYSIS_DUMP_H_
#define CHANTAB_ANALYSIS_DUMP_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/decoder.h"

namespace chantab::analysis {

// Everything that no description file can reproduce, each naming its record
// (if any) and file offset; empty when DescribeTable can write the table.
std::vector<std::string> InexpressibleParts(const table::DecodedTable& table);

// A description file that compiles to the same bytes: a comment header, the
// NAME line, then per record a line with only the values that change.
// Requires InexpressibleParts(table) to be empty. `source` names the table
// in the header. The text has format's layout (FormatLayout).
std::string DescribeTable(const table::DecodedTable& table, std::string_view source);

// The compiler's listing line of each record, each ending in CR LF as the
// compiler writes them.
std::string ListTable(const table::DecodedTable& table);

// What a listing or JSON shows without a word, besides what LoadRecords
// warns about: each constellation code outside 2 to 6.
std::vector<std::string> ReadBackNotes(const table::DecodedTable& table);

// {"name": ..., "records": [{"index", "frequency_khz", "symbol_rate_ksps",
// "constellation"}...]}. A name that is no valid UTF-8 also gets "name_hex",
// its bytes in hexadecimal; a constellation code outside 2 to 6 gives null
// and "constellation_code" with the code.
std::string TableAsJson(const table::DecodedTable& table);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_DUMP_H_
