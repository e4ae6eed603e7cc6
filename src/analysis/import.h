// `import`: the cable entries of published scan tables as a description file.
// Two formats are read: blocks of KEY = VALUE lines under a "[...]" header,
// with FREQUENCY in Hz, SYMBOL_RATE in symbols per second and MODULATION as
// QAM/64; and one-line entries such as "C 330000000 6900000 NONE QAM256".
#ifndef CHANTAB_ANALYSIS_IMPORT_H_
#define CHANTAB_ANALYSIS_IMPORT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chantab::analysis {

struct ScanChannel {
  std::int32_t frequency;      // kilohertz
  std::int32_t symbol_rate;    // kilosymbols per second
  std::int32_t constellation;  // 16 to 256
  // The number of an "[index N]" block header, as export writes it; one
  // that no record index can be is warned about when the channel is written.
  std::optional<std::int64_t> index = std::nullopt;
  std::uint64_t line = 0;  // where the entry begins; no part of its value

  friend bool operator==(const ScanChannel& a, const ScanChannel& b) {
    return a.frequency == b.frequency && a.symbol_rate == b.symbol_rate &&
           a.constellation == b.constellation && a.index == b.index;
  }
};

struct ScanTable {
  std::string file;  // as named on the command line
  // The name of the first table name comment, byte for byte, and its line.
  std::optional<std::string> name;
  std::uint64_t name_line = 0;
  // The provider of a "location and provider: ..." comment, or else the
  // first comment with a letter (any script) or digit when it reads as a network
  // name; empty otherwise.
  std::string title;
  std::vector<ScanChannel> channels;
  // "FILE:LINE: warning: ...", one per entry skipped, without a line end.
  std::vector<std::string> warnings;
};

// Whether a description line can set `index` as a record index: below 1000
// and no constellation size.
bool SetByALine(std::int64_t index);

// Reads the cable (DVB-C, annex A) entries of a scan table, in file order.
// An entry that the table cannot carry (another delivery system, a value out
// of range or not a whole number of kilo-units, AUTO, a modulation without
// a constellation size) is skipped with a warning.
ScanTable ReadScanTable(std::string file, std::string_view text);

// A name for the table that a NAME line gives: the name of the table name
// comment, or when no NAME line gives that, the nearest one does (see
// NearestLineName) and a warning "FILE:LINE: warning: ..." saying what it
// became; without such a comment, the scan table's title, or else its file
// name without the directory, cut to 64 bytes.
struct ImportName {
  std::string name;
  std::optional<std::string> warning;
};
ImportName TableNameFor(const ScanTable& scan);

// A description file holding every channel of `scans` in order, one line per
// channel with its frequency, symbol rate and constellation size, and its
// record index where that is not the one before plus 1. `name` is one that
// a NAME line gives. A record index that no line sets (1000 or more, or a
// constellation size) is left to follow the one before, with a warning
// "FILE:LINE: warning: ..." in `warnings`. The text has format's layout
// (FormatLayout).
struct ImportedDescription {
  std::string text;
  std::vector<std::string> warnings;
};
ImportedDescription DescribeScans(std::string_view name, const std::vector<ScanTable>& scans);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_IMPORT_H_
