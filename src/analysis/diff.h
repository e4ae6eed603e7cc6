// `diff`: what changes for the receivers between two tables, each given as
// a table file or as a description that the compiler turns into one.
#ifndef CHANTAB_ANALYSIS_DIFF_H_
#define CHANTAB_ANALYSIS_DIFF_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/decoder.h"
#include "table/record.h"

namespace chantab::analysis {

struct RecordChange {
  // kMoved: the same record at another place; a changed record may move too.
  enum class Kind { kRemoved, kChanged, kAdded, kMoved };
  Kind kind;
  std::optional<table::ChannelRecord> before;  // all but kAdded
  std::optional<table::ChannelRecord> after;   // all but kRemoved
  std::optional<std::size_t> old_position;     // counted from 0 in the file
  std::optional<std::size_t> new_position;
  bool moved = false;  // kMoved, or kChanged and out of the order of the old table
};

struct TableDiff {
  std::optional<std::array<std::string, 2>> name;  // before and after, when it changed
  std::vector<RecordChange> changes;               // in the order of the tables, old before new
  bool by_position = false;                        // some records were paired by position
  // The first file offset where bytes that no field shows differ (bytes
  // chantab does not write, bytes after the last whole record), if any.
  std::optional<std::size_t> other_bytes;

  bool same() const { return !name && changes.empty() && !other_bytes; }
};

// Records are paired by record index: equal records first, as many as keep
// their order, then equal records elsewhere; then each changed record with one
// of its own index, in file order, first one between the same equal records.
// A record left over pairs with one that has all its fields but the index
// (renumbered); any other is removed or added. Of the paired records, the
// fewest that tell the new order are moved: the others keep the order they
// had.
TableDiff DiffTables(const table::DecodedTable& before, const table::DecodedTable& after);

// DiffTables over the tables whose bytes are `before` and `after`, and the
// bytes that no field shows: same() only for the same bytes.
TableDiff DiffTableBytes(std::string_view before, std::string_view after);

// One line per change, each ending in "\n", then a summary line; empty when
// the tables are the same.
std::string FormatDiff(const TableDiff& diff);

// {"same", "name": {"old", "new"} or null, "changes": [{"change", "old",
// "new", "old_position", "new_position"}...]}, records and names written as
// `dump --json` writes them ("old_hex", "new_hex" for a name in no UTF-8).
// "change" is "removed", "changed", "added" or "moved"; a changed record that
// also moved has "moved": true. Bytes that no field shows add
// "other_bytes_offset", the first file offset where they differ.
std::string DiffAsJson(const TableDiff& diff);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_DIFF_H_
