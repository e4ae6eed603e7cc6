// `export`: a table's records as a scan table for the DVB tools: the DVBv5
// key/value format or the one-line channel format.
#ifndef CHANTAB_ANALYSIS_EXPORT_H_
#define CHANTAB_ANALYSIS_EXPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/decoder.h"

namespace chantab::analysis {

enum class ScanFormat {
  kDvbv5,    // "[CHANNEL]" blocks of KEY = VALUE lines
  kChannel,  // "C 474000000 6900000 NONE QAM256"
};

struct ScanExport {
  std::string text;
  std::size_t channels = 0;  // records written as channels
  // One per record skipped, or written with an index that import does not
  // keep, naming it, without a line end.
  std::vector<std::string> warnings;
};

// The highest frequency in kHz that a channel of `format` carries through
// the DVB tools (the lowest is the lowest a description sets, 50000).
std::int32_t MaxFrequency(ScanFormat format);

// A comment with the table name, exactly (# table name: "..."), then every
// record as a DVB-C (annex A) channel: frequency in Hz, symbol rate in
// symbols per second, the constellation as QAM, no inner FEC, inversion left
// to the receiver; in dvbv5 blocks, the record index in the header
// ("[index 3]"). A record without a frequency, with one outside the format's
// range, or with a field no description sets, is skipped with a warning. A
// dvbv5 block whose index breaks the count and that no description line sets
// is written with a warning: import follows the count there.
ScanExport ExportTable(const table::DecodedTable& table, ScanFormat format);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_EXPORT_H_
