// `import`: the cable entries of published scan tables as a description file.
// Two formats are read: blocks of KEY = VALUE lines under a "[...]" header,
// with FREQUENCY in Hz, SYMBOL_RATE in symbols per second and MODULATION as
// QAM/64; and one-line entries such as "C 330000000 6900000 NONE QAM256".
#ifndef CHANTAB_INSPECT_IMPORT_H_
#define CHANTAB_INSPECT_IMPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chantab::inspect {

struct ScanChannel {
  std::int32_t frequency;      // kilohertz
  std::int32_t symbol_rate;    // kilosymbols per second
  std::int32_t constellation;  // 16 to 256

  friend bool operator==(const ScanChannel&, const ScanChannel&) = default;
};

struct ScanTable {
  std::string file;   // as named on the command line
  std::string title;  // the first comment with a letter or digit in it
  std::vector<ScanChannel> channels;
  // "FILE:LINE: warning: ...", one per entry skipped, without a line end.
  std::vector<std::string> warnings;
};

// Reads the cable (DVB-C, annex A) entries of a scan table, in file order.
// An entry that the table cannot carry (another delivery system, a value out
// of range or not a whole number of kilo-units, AUTO, a modulation without
// a constellation size) is skipped with a warning.
ScanTable ReadScanTable(std::string file, std::string_view text);

// A name for the table, fit for a NAME line: the scan table's title, or else
// its file name without the directory, cut to 64 bytes.
std::string TableNameFor(const ScanTable& scan);

// A description file holding every channel of `scans` in order, one line per
// channel with its frequency, symbol rate and constellation size.
std::string DescribeScans(std::string_view name, const std::vector<ScanTable>& scans);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_IMPORT_H_
