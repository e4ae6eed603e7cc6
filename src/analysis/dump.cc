/*
 * Turns a decoded table back into text: a description that compiles to the same bytes, the
 * compiler's listing, or JSON. InexpressibleParts has to come first and return nothing before
 * DescribeTable is called. Both walk the records with a `carried` record that holds what a
 * compiler line would start from, so one checks exactly the values the other writes, and a change
 * to one walk must be made in the other. The listing and the JSON need no such check;
 * ReadBackNotes reports the codes whose size they cannot show.
 */
#include "analysis/dump.h"

#include <cstdint>

#include "analysis/format.h"
#include "analysis/json.h"
#include "analysis/names.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "description/line_rules.h"
#include "listing/listing_line.h"
#include "table/constellation.h"
#include "table/format.h"

namespace chantab::analysis {
namespace {

using description::Classify;
using description::ValueClass;

// Record 1 starts at 252 + 36 = 288. Given the number of records, it yields the size of the whole
// file, which DescribeTable uses.
std::size_t RecordOffset(std::size_t record) {
  return table::kHeaderSize + record * table::kRecordSize;
}

// A NAME line trims its value, but a zero byte ends the stored name before
// that: the value "A \0." stores "A ". The compiler counts the whole value.
constexpr std::string_view kKeepBlank("\0.", 2);

bool NeedsKeepBlank(std::string_view name) {
  return !name.empty() && description::IsBlank(name.back());
}

// A trailing blank is the one name fault that can be worked around, and only if the marker still
// fits: "Net " counts as 4 + 2 characters against the limit.
bool Expressible(std::string_view name, const NameFault& fault) {
  return fault.kind == NameFault::Kind::kTrailingBlank &&
         name.size() + kKeepBlank.size() <= table::kMaxNameLength;
}

void JoinValue(std::string& line, std::int32_t value) {
  if (!line.empty()) {
    line += ", ";
  }
  line += std::to_string(value);
}

}  // namespace

std::vector<std::string> InexpressibleParts(const table::DecodedTable& table) {
  std::vector<std::string> problems = ShapeProblems(table);
  // Without a whole header there is no name or record to judge, so only the problems of the shape
  // are returned.
  if (!table.whole_header) {
    return problems;
  }
  std::optional<NameFault> fault = NameLineFault(table.name);
  if (fault && !Expressible(table.name, *fault)) {
    problems.push_back(TablePlace(table::kHeaderBlockASize + table::kNameOffset + fault->position) +
                       ": " + fault->reason);
  }
  for (const table::ForeignByte& foreign : table.foreign_bytes) {
    problems.push_back(TablePlace(foreign.offset) + ": " + HexByte(foreign.found) +
                       " where chantab writes " + HexByte(foreign.expected));
  }

  // Each field keeps its value unless a line sets it, and a line sets only
  // values of the field's class.
  table::ChannelRecord carried;
  // `carried` starts with the defaults of a ChannelRecord. A value equal to the carried one needs
  // no number on the line, so even a value no line could set is fine there; it is a problem only
  // where it differs.
  for (std::size_t k = 0; k < table.records.size(); ++k) {
    const table::ChannelRecord& record = table.records[k];
    std::size_t offset = RecordOffset(k);
    if (record.frequency != carried.frequency &&
        Classify(record.frequency) != ValueClass::kFrequency) {
      problems.push_back(TablePlace(offset + table::kFrequencyOffset) + ": frequency " +
                         std::to_string(record.frequency) + " is below " +
                         std::to_string(description::kMinFrequency) +
                         " and not carried over: no line can set it");
    }
    // Besides 1000 and above, an index such as 64 fails here, because a line would take that
    // number as a constellation size.
    if (record.index != carried.index && Classify(record.index) != ValueClass::kRecordIndex) {
      problems.push_back(TablePlace(offset + table::kIndexOffset) + ": record index " +
                         std::to_string(record.index) +
                         " is not the previous index plus 1, and no line can set it");
    }
    if (record.symbol_rate != carried.symbol_rate &&
        Classify(record.symbol_rate) != ValueClass::kSymbolRate) {
      problems.push_back(TablePlace(offset + table::kSymbolRateOffset) + ": symbol rate " +
                         std::to_string(record.symbol_rate) + " is outside " +
                         std::to_string(description::kMinSymbolRate) + " to " +
                         std::to_string(description::kMaxSymbolRate) +
                         " and not carried over: no line can set it");
    }
    if (record.constellation_code != carried.constellation_code &&
        table::ConstellationSize(record.constellation_code) == 0) {
      problems.push_back(TablePlace(offset + table::kConstellationOffset) +
                         ": constellation code " + std::to_string(record.constellation_code) +
                         " is not one of 2 to 6: no line can set it");
    }
    // Takes over the value even when it was just reported, so a bad value that runs through
    // several records is named once, where it begins.
    carried = record;
    carried.index = table::NextIndex(record.index);
  }
  return problems;
}

std::string DescribeTable(const table::DecodedTable& table, std::string_view source) {
  std::string text =
      CommentLine(source, " as a description file, written by chantab-inspect dump.") +
      "; chantab compiles it to the same " + std::to_string(RecordOffset(table.records.size())) +
      " bytes. Each line gives only what changes\n"
      "; from the record before: frequency (kHz), symbol rate (kS/s),\n"
      "; constellation size, record index.\n";
  if (NeedsKeepBlank(table.name)) {
    text +=
        "; The name ends in a blank, which a NAME line would trim: the zero byte\n"
        "; after it ends the stored name first, and so keeps the blank.\n";
  }
  // The marker goes in as a std::string built from the view, which keeps its zero byte; as a plain
  // C string it would end at once.
  text += "NAME = " + table.name +
          (NeedsKeepBlank(table.name) ? std::string(kKeepBlank) : std::string()) + "\n";
  table::ChannelRecord carried;
  for (const table::ChannelRecord& record : table.records) {
    std::string line;
    // Leaves out what the compiler would fill in itself. After "474000, 6900, 256" a record that
    // differs only in frequency and the next index becomes just "482000".
    if (record.frequency != carried.frequency) {
      JoinValue(line, record.frequency);
    }
    if (record.symbol_rate != carried.symbol_rate) {
      JoinValue(line, record.symbol_rate);
    }
    if (record.constellation_code != carried.constellation_code) {
      JoinValue(line, table::ConstellationSize(record.constellation_code));
    }
    if (record.index != carried.index) {
      JoinValue(line, record.index);
    }
    // Happens when a record equals the one before except for its counted index. The symbol rate is
    // used if the frequency is too low to be read as one.
    if (line.empty()) {  // a line must hold a number; repeating a value changes nothing
      JoinValue(line, Classify(record.frequency) == ValueClass::kFrequency ? record.frequency
                                                                           : record.symbol_rate);
    }
    text += line + "\n";
    carried = record;
    carried.index = table::NextIndex(record.index);
  }
  // Written as format lays it out, so that `format --check` passes on it.
  return FormatLayout(text);
}

std::vector<std::string> ReadBackNotes(const table::DecodedTable& table) {
  std::vector<std::string> notes;
  for (std::size_t k = 0; k < table.records.size(); ++k) {
    std::uint8_t code = table.records[k].constellation_code;
    if (table::ConstellationSize(code) == 0) {
      notes.push_back(TablePlace(RecordOffset(k) + table::kConstellationOffset) +
                      ": constellation code " + std::to_string(code) +
                      " has no constellation size, which the listing gives as 0");
    }
  }
  return notes;
}

std::string ListTable(const table::DecodedTable& table) {
  std::string text;
  for (const table::ChannelRecord& record : table.records) {
    text += listing::ListingLine(record) + "\r\n";
  }
  return text;
}

std::string TableAsJson(const table::DecodedTable& table) {
  Json json;
  PutName(json, "name", table.name);
  // Set before the loop, so that a table without records gives an empty list and not a missing
  // key.
  json["records"] = Json::array();
  for (const table::ChannelRecord& record : table.records) {
    json["records"].push_back(RecordJson(record));
  }
  return JsonText(json);
}

}  // namespace chantab::analysis
