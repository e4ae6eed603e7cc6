// `diff`: what changes for the receivers between two tables, each given as
// a table file or as a description that the compiler turns into one.
#ifndef CHANTAB_INSPECT_DIFF_H_
#define CHANTAB_INSPECT_DIFF_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/command.h"
#include "table/decoder.h"
#include "table/record.h"

namespace chantab::inspect {

struct RecordChange {
  enum class Kind { kRemoved, kChanged, kAdded };
  Kind kind;
  std::optional<table::ChannelRecord> before;  // all but kAdded
  std::optional<table::ChannelRecord> after;   // all but kRemoved
  std::optional<std::size_t> old_position;     // counted from 0 in the file
  std::optional<std::size_t> new_position;
};

struct TableDiff {
  std::optional<std::array<std::string, 2>> name;  // before and after, when it changed
  std::vector<RecordChange> changes;               // in the order of the tables, old before new
  bool by_position = false;                        // some records were paired by position

  bool same() const { return !name && changes.empty(); }
};

// Records are paired by record index where the index occurs at most once in
// each table; records whose index repeats in either table are paired in file
// order among themselves. A record left without a partner is removed or added.
TableDiff DiffTables(const table::DecodedTable& before, const table::DecodedTable& after);

// One line per change, each ending in "\n", then a summary line; empty when
// the tables are the same.
std::string FormatDiff(const TableDiff& diff);

// {"same", "name": {"old", "new"} or null, "changes": [{"change", "old",
// "new", "old_position", "new_position"}...]}, records and names written as
// `dump --json` writes them ("old_hex", "new_hex" for a name in no UTF-8).
std::string DiffAsJson(const TableDiff& diff);

// True when `bytes` are read as a table rather than a description: the first
// byte is 01 and the size is 252 plus a multiple of 36.
bool LooksLikeTable(std::string_view bytes);

// The `diff` command.
inline constexpr std::string_view kDiffHelp =
    "Usage: chantab-inspect diff [--json] OLD NEW\n"
    "Prints what changes for the receivers from OLD to NEW: the table name, and\n"
    "each record removed, changed (its fields before and after) or added:\n"
    "\n"
    "  record 0101: 16-QAM -> 64-QAM\n"
    "\n"
    "OLD and NEW are each a table (Tavro.dat) or a description file, which is\n"
    "compiled in memory by chantab's own code; nothing is written. A file whose\n"
    "first byte is 01 and whose size is 252 plus a multiple of 36 is a table,\n"
    "any other a description. \"-\" is standard input, for one of the two.\n"
    "\n"
    "Records are matched by record index where an index occurs at most once in\n"
    "each table; records whose index repeats in either table are matched by\n"
    "position, in file order among themselves. A table and the description it\n"
    "was compiled from compare equal.\n"
    "\n"
    "      --json  print the differences as JSON instead\n"
    "\n"
    "Exit status as diff(1): 0 the same, 1 different, 2 trouble (a usage fault,\n"
    "a file that cannot be read, a description chantab stops on).\n";
inline constexpr std::array<OptionSpec, 1> kDiffOptions{{{"json", 0, false}}};
int RunDiff(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_DIFF_H_
