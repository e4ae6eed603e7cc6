#include "inspect/diff.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

#include "description/classify.h"
#include "inspect/compile.h"
#include "inspect/files.h"
#include "inspect/json.h"
#include "inspect/text.h"
#include "listing/listing_line.h"
#include "table/constellation.h"
#include "table/format.h"

namespace chantab::inspect {
namespace {

constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

using Kind = RecordChange::Kind;

// The record index as the listing shows it: "0101", "-0005".
std::string IndexText(const table::ChannelRecord& record) {
  constexpr std::size_t kPrefix = std::string_view("Record: ").size();
  std::string listing = listing::ListingLine(record);
  return listing.substr(kPrefix, listing.find(',') - kPrefix);
}

std::string FrequencyText(std::int32_t frequency) {
  return std::to_string(frequency) + " kHz";
}
std::string SymbolRateText(std::int32_t symbol_rate) {
  return std::to_string(symbol_rate) + " kS/s";
}
std::string ConstellationText(std::uint8_t code) {
  std::int32_t size = table::ConstellationSize(code);
  return size == 0 ? "constellation code " + std::to_string(code) : std::to_string(size) + "-QAM";
}

std::string Fields(const table::ChannelRecord& record) {
  return FrequencyText(record.frequency) + ", " + SymbolRateText(record.symbol_rate) + ", " +
         ConstellationText(record.constellation_code);
}

// "16-QAM -> 64-QAM" for each field that differs, joined by ", ".
std::string FieldChanges(const table::ChannelRecord& before, const table::ChannelRecord& after) {
  std::vector<std::string> changes;
  if (before.frequency != after.frequency) {
    changes.push_back(FrequencyText(before.frequency) + " -> " + FrequencyText(after.frequency));
  }
  if (before.symbol_rate != after.symbol_rate) {
    changes.push_back(SymbolRateText(before.symbol_rate) + " -> " +
                      SymbolRateText(after.symbol_rate));
  }
  if (before.constellation_code != after.constellation_code) {
    changes.push_back(ConstellationText(before.constellation_code) + " -> " +
                      ConstellationText(after.constellation_code));
  }
  std::string text;
  for (const std::string& change : changes) {
    text += (text.empty() ? "" : ", ") + change;
  }
  return text;
}

Json RecordOrNull(const std::optional<table::ChannelRecord>& record) {
  return record ? RecordJson(*record) : Json(nullptr);
}

Json PositionOrNull(const std::optional<std::size_t>& position) {
  return position ? Json(*position) : Json(nullptr);
}

// The table in `path`: read as it is, or compiled from a description.
std::optional<table::DecodedTable> Load(Invocation& call, const std::string& path) {
  std::optional<std::string> bytes = ReadInput(call, path);
  if (!bytes) {
    return std::nullopt;
  }
  if (LooksLikeTable(*bytes)) {
    table::DecodedTable decoded = table::DecodeTable(*bytes);
    if (!decoded.foreign_bytes.empty()) {
      Warn(call.err, Printable(path),
           "bytes that chantab does not write (first at file offset " +
               std::to_string(decoded.foreign_bytes.front().offset) + ") are not compared");
    }
    return decoded;
  }
  Compiled compiled = CompileInMemory(*bytes);
  if (compiled.status != 0 || !compiled.table) {
    std::string said = compiled.output + compiled.errors;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) {
      said.pop_back();
    }
    Complain(call.err, Printable(path),
             "chantab stops with status " + std::to_string(compiled.status) + ": " +
                 Printable(said) + " ('chantab-inspect check' shows where)");
    return std::nullopt;
  }
  return table::DecodeTable(*compiled.table);
}

}  // namespace

bool LooksLikeTable(std::string_view bytes) {
  return bytes.size() >= table::kHeaderSize && bytes.front() == '\x01' &&
         (bytes.size() - table::kHeaderSize) % table::kRecordSize == 0;
}

TableDiff DiffTables(const table::DecodedTable& before, const table::DecodedTable& after) {
  TableDiff diff;
  if (before.name != after.name) {
    diff.name = {before.name, after.name};
  }
  const std::vector<table::ChannelRecord>& old_records = before.records;
  const std::vector<table::ChannelRecord>& new_records = after.records;

  std::map<std::int32_t, std::size_t> old_count;
  std::map<std::int32_t, std::size_t> new_count;
  for (const table::ChannelRecord& record : old_records) {
    ++old_count[record.index];
  }
  for (const table::ChannelRecord& record : new_records) {
    ++new_count[record.index];
  }
  auto unique = [&](std::int32_t index) { return old_count[index] <= 1 && new_count[index] <= 1; };

  // partner[k]: the old record that new record k is matched with.
  std::vector<std::optional<std::size_t>> partner(new_records.size());
  std::vector<bool> matched(old_records.size(), false);
  std::map<std::int32_t, std::size_t> new_by_index;
  std::vector<std::size_t> old_rest;
  std::vector<std::size_t> new_rest;
  for (std::size_t k = 0; k < new_records.size(); ++k) {
    if (unique(new_records[k].index)) {
      new_by_index[new_records[k].index] = k;
    } else {
      new_rest.push_back(k);
    }
  }
  for (std::size_t k = 0; k < old_records.size(); ++k) {
    if (!unique(old_records[k].index)) {
      old_rest.push_back(k);
    } else if (auto found = new_by_index.find(old_records[k].index); found != new_by_index.end()) {
      partner[found->second] = k;
      matched[k] = true;
    }
  }
  for (std::size_t i = 0; i < std::min(old_rest.size(), new_rest.size()); ++i) {
    partner[new_rest[i]] = old_rest[i];
    matched[old_rest[i]] = true;
  }
  diff.by_position = !old_rest.empty() && !new_rest.empty();

  // Sorted by the old table's order; an added record follows the old record
  // matched with the new record before it.
  using Key = std::tuple<std::int64_t, int, std::size_t>;
  std::vector<std::pair<Key, RecordChange>> keyed;
  for (std::size_t k = 0; k < old_records.size(); ++k) {
    if (!matched[k]) {
      keyed.push_back({{static_cast<std::int64_t>(k), 0, 0},
                       {Kind::kRemoved, old_records[k], std::nullopt, k, std::nullopt}});
    }
  }
  std::int64_t anchor = -1;
  for (std::size_t k = 0; k < new_records.size(); ++k) {
    if (!partner[k]) {
      keyed.push_back(
          {{anchor, 1, k}, {Kind::kAdded, std::nullopt, new_records[k], std::nullopt, k}});
      continue;
    }
    std::size_t old = *partner[k];
    anchor = static_cast<std::int64_t>(old);
    if (!(old_records[old] == new_records[k])) {
      keyed.push_back({{anchor, 0, 0}, {Kind::kChanged, old_records[old], new_records[k], old, k}});
    }
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, change] : keyed) {
    diff.changes.push_back(change);
  }
  return diff;
}

std::string FormatDiff(const TableDiff& diff) {
  if (diff.same()) {
    return {};
  }
  std::string text;
  if (diff.name) {
    text +=
        "name: \"" + Printable((*diff.name)[0]) + "\" -> \"" + Printable((*diff.name)[1]) + "\"\n";
  }
  std::array<std::size_t, 3> counts{};
  for (const RecordChange& change : diff.changes) {
    ++counts[static_cast<std::size_t>(change.kind)];
    switch (change.kind) {
      case Kind::kRemoved:
        text += "record " + IndexText(*change.before) + " removed: " + Fields(*change.before);
        break;
      case Kind::kAdded:
        text += "record " + IndexText(*change.after) + " added: " + Fields(*change.after);
        break;
      case Kind::kChanged: {
        text += "record " + IndexText(*change.before);
        if (change.before->index != change.after->index) {
          text += " -> " + IndexText(*change.after);
        }
        std::string fields = FieldChanges(*change.before, *change.after);
        text += fields.empty() ? std::string() : ": " + fields;
        break;
      }
    }
    text += "\n";
  }
  text += Plural(counts[static_cast<std::size_t>(Kind::kChanged)], "record") + " changed, " +
          std::to_string(counts[static_cast<std::size_t>(Kind::kAdded)]) + " added, " +
          std::to_string(counts[static_cast<std::size_t>(Kind::kRemoved)]) + " removed" +
          (diff.by_position ? "; repeated record indexes matched by position\n" : "\n");
  return text;
}

std::string DiffAsJson(const TableDiff& diff) {
  static constexpr std::array<std::string_view, 3> kKinds = {"removed", "changed", "added"};
  Json json;
  json["same"] = diff.same();
  json["name"] = nullptr;
  if (diff.name) {
    PutName(json["name"], "old", (*diff.name)[0]);
    PutName(json["name"], "new", (*diff.name)[1]);
  }
  json["changes"] = Json::array();
  for (const RecordChange& change : diff.changes) {
    Json entry;
    entry["change"] = kKinds[static_cast<std::size_t>(change.kind)];
    entry["old"] = RecordOrNull(change.before);
    entry["new"] = RecordOrNull(change.after);
    entry["old_position"] = PositionOrNull(change.old_position);
    entry["new_position"] = PositionOrNull(change.new_position);
    json["changes"].push_back(std::move(entry));
  }
  return JsonText(json);
}

int RunDiff(Invocation& call) {
  if (call.operands.size() != 2) {
    UsageFault("diff", "two files are needed, OLD and NEW", call.err);
    return kTrouble;
  }
  if (call.operands[0] == "-" && call.operands[1] == "-") {
    UsageFault("diff", "standard input can be only one of OLD and NEW", call.err);
    return kTrouble;
  }
  std::optional<table::DecodedTable> before = Load(call, call.operands[0]);
  if (!before) {
    return kTrouble;
  }
  std::optional<table::DecodedTable> after = Load(call, call.operands[1]);
  if (!after) {
    return kTrouble;
  }
  TableDiff diff = DiffTables(*before, *after);
  call.out << (call.Has("json") ? DiffAsJson(diff) : FormatDiff(diff));
  return diff.same() ? kSame : kDifferent;
}

}  // namespace chantab::inspect
