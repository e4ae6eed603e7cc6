#include "analysis/merge.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "analysis/format.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "description/line_reader.h"
#include "description/line_rules.h"
#include "driver/compile_in_memory.h"
#include "table/constellation.h"
#include "table/decoder.h"
#include "table/record.h"

namespace chantab::analysis {
namespace {

using description::Classify;
using description::NumberLine;
using description::ValueClass;
using table::ChannelRecord;

// One line of the merged file: as written, or new, with the record it must
// give when it is a number line.
struct PlanLine {
  std::string content;  // without the line end
  std::string end;      // "\n", "\r\n", or none for the last line
  std::optional<ChannelRecord> want;
  bool removed = false;
};

// The lines as format splits them: at each LF before the first Ctrl-Z, which
// with all after it stays the last line's end.
std::vector<PlanLine> SplitLines(std::string_view bytes) {
  std::vector<PlanLine> lines;
  std::size_t read_end = std::min(bytes.find(description::kCtrlZ), bytes.size());
  std::size_t start = 0;
  while (true) {
    std::size_t lf = bytes.substr(0, read_end).find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back({std::string(bytes.substr(start, read_end - start)),
                       std::string(bytes.substr(read_end)), std::nullopt});
      return lines;
    }
    std::size_t content_end = lf > start && bytes[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back({std::string(bytes.substr(start, content_end - start)),
                     std::string(bytes.substr(content_end, lf + 1 - content_end)), std::nullopt});
    start = lf + 1;
  }
}

std::int32_t FieldOf(const ChannelRecord& record, ValueClass field) {
  switch (field) {
    case ValueClass::kFrequency:
      return record.frequency;
    case ValueClass::kSymbolRate:
      return record.symbol_rate;
    case ValueClass::kConstellation:
      return table::ConstellationSize(record.constellation_code);
    case ValueClass::kRecordIndex:
      return record.index;
  }
  return 0;
}

ChannelRecord Applied(ChannelRecord state, const std::vector<std::int32_t>& values) {
  description::ApplyNumberLine(values, state);
  return state;
}

// Rewrites the numbers of `content` so that, after a record `state`, the
// line gives `want`: a value that differs replaces the last token of its
// kind, or is added after the numbers, or takes the place of a token that a
// later one of its kind overrides. The other tokens keep their form. False
// when no line can say it (an index that is no index value) or the line is
// not one to touch (text past the comment's reach, a CR or zero byte).
bool Rewrite(std::string& content, const ChannelRecord& state, const ChannelRecord& want) {
  if (content.find_first_of(std::string_view("\r\0", 2)) != std::string::npos) {
    return false;
  }
  description::NumberReading reading(content);
  if (reading.result() != NumberLine::Result::kNumbers || reading.clean().joined()) {
    return false;
  }
  struct Token {
    std::string text;
    std::int32_t value;
  };
  std::vector<Token> tokens;
  tokens.reserve(reading.tokens().size());
  for (const description::NumberToken& token : reading.tokens()) {
    if (token.begin == token.end || !token.value) {
      return false;
    }
    tokens.push_back({content.substr(token.begin, token.end - token.begin), *token.value});
  }
  auto values = [&] {
    std::vector<std::int32_t> all(tokens.size());
    std::transform(tokens.begin(), tokens.end(), all.begin(),
                   [](const Token& token) { return token.value; });
    return all;
  };
  for (ValueClass field : {ValueClass::kFrequency, ValueClass::kSymbolRate,
                           ValueClass::kConstellation, ValueClass::kRecordIndex}) {
    std::int32_t wanted = FieldOf(want, field);
    if (FieldOf(Applied(state, values()), field) == wanted) {
      continue;
    }
    if (Classify(wanted) != field) {
      return false;
    }
    Token written{std::to_string(wanted), wanted};
    auto last = std::find_if(tokens.rbegin(), tokens.rend(),
                             [&](const Token& token) { return Classify(token.value) == field; });
    if (last != tokens.rend()) {
      *last = written;
      continue;
    }
    if (tokens.size() < NumberLine::kMaxNumbers) {
      tokens.push_back(written);
      continue;
    }
    bool replaced = false;
    for (std::size_t i = 0; i < tokens.size() && !replaced; ++i) {
      for (std::size_t j = i + 1; j < tokens.size() && !replaced; ++j) {
        if (Classify(tokens[i].value) == Classify(tokens[j].value)) {
          tokens[i] = written;
          replaced = true;
        }
      }
    }
    if (!replaced) {
      return false;
    }
  }
  // The text around and between the old tokens stays; added tokens follow
  // the last one.
  std::span<const description::NumberToken> old = reading.tokens();
  std::string rewritten = content.substr(0, old.front().begin);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) {
      rewritten += i < old.size() ? content.substr(old[i - 1].end, old[i].begin - old[i - 1].end)
                                  : std::string(", ");
    }
    rewritten += tokens[i].text;
  }
  rewritten += content.substr(old.back().end);
  description::NumberLine check = description::ApplyRecordRule(rewritten);
  if (check.result != NumberLine::Result::kNumbers ||
      Applied(state, std::vector<std::int32_t>(check.values.begin(),
                                               check.values.begin() + static_cast<std::ptrdiff_t>(
                                                                          check.count))) != want) {
    return false;
  }
  content = std::move(rewritten);
  return true;
}

// The contents of the lines, number lines rewritten where they would not
// give their records; nullopt when one cannot be.
std::optional<std::vector<std::string>> Realise(const std::vector<PlanLine>& lines) {
  std::vector<std::string> contents;
  ChannelRecord state;
  for (const PlanLine& line : lines) {
    if (line.removed) {
      continue;
    }
    std::string content = line.content;
    if (line.want) {
      NumberLine parsed = description::ApplyRecordRule(content);
      ChannelRecord got = state;
      description::ApplyNumberLine(std::span(parsed.values.data(), parsed.count), got);
      if (parsed.result != NumberLine::Result::kNumbers ||
          (got != *line.want && !Rewrite(content, state, *line.want))) {
        return std::nullopt;
      }
      state = *line.want;
      state.index = table::NextIndex(state.index);
    }
    contents.push_back(std::move(content));
  }
  return contents;
}

std::string Joined(const std::vector<PlanLine>& lines, const std::vector<std::string>& contents) {
  std::string text;
  std::size_t k = 0;
  for (const PlanLine& line : lines) {
    if (!line.removed) {
      text += contents[k++];
      text += line.end;
    } else if (&line == &lines.back()) {
      text += line.end;  // the file's last line: no LF, perhaps a Ctrl-Z and more
    }
  }
  return text;
}

std::string Channel(std::int32_t symbol_rate, std::uint8_t constellation_code) {
  return std::to_string(symbol_rate) + " kS/s, " +
         std::to_string(table::ConstellationSize(constellation_code)) + "-QAM";
}

// Adds `note` to the comment of plan line k, or as a comment line above it
// where the comment would pass the compiler's reach; nothing when the line
// or the comment line above it has the note already.
void AddNote(std::vector<PlanLine>& lines, std::size_t k, const std::string& note,
             const std::string& line_end) {
  description::CleanLine clean(lines[k].content);
  if (clean.comment_column() != 0 &&
      lines[k].content.find(note, clean.comment_column() - 1) != std::string::npos) {
    return;
  }
  if (k > 0 && !lines[k - 1].want && lines[k - 1].content.find(note) != std::string::npos &&
      description::Trim(lines[k - 1].content).starts_with(';')) {
    return;
  }
  std::string with = lines[k].content + (clean.comment_column() == 0 ? "  ; " : "; ") + note;
  std::size_t comment =
      clean.comment_column() == 0 ? lines[k].content.size() + 2 : clean.comment_column() - 1;
  if (with.size() - comment <= description::kCommentReach) {
    lines[k].content = std::move(with);
    return;
  }
  std::string above = CommentLine(note);
  above.pop_back();  // its "\n": the file's own line end follows
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k),
               PlanLine{std::move(above), line_end, std::nullopt});
}

// Inserts `line` before lines[place]; at the end, it takes over the last
// line's end (none, or a Ctrl-Z and what follows it).
void InsertLine(std::vector<PlanLine>& lines, std::size_t place, PlanLine line) {
  if (place == lines.size()) {
    std::swap(line.end, lines.back().end);
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place), std::move(line));
}

struct Incoming {
  ScanChannel channel;
  const ScanTable* scan;
};

}  // namespace

MergeResult MergeScans(std::string_view lineup, const std::vector<ScanTable>& scans,
                       const MergeOptions& options) {
  MergeResult result;
  Compiled before = CompileInMemory(lineup);
  if (before.status != 0 || !before.table) {
    result.refusal = "chantab does not compile it (see chantab-inspect check): nothing merged";
    return result;
  }
  std::vector<ChannelRecord> old_records = table::DecodeTable(*before.table).records;
  std::vector<PlanLine> lines = SplitLines(lineup);
  std::string line_end = lines.front().end.empty() ? "\n" : lines.front().end;
  // The records of each number line, as the compiler reads them.
  std::vector<std::size_t> record_lines;
  {
    ChannelRecord state;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      NumberLine parsed = description::ApplyRecordRule(lines[k].content);
      if (parsed.result != NumberLine::Result::kNumbers) {
        continue;
      }
      description::ApplyNumberLine(std::span(parsed.values.data(), parsed.count), state);
      lines[k].want = state;
      record_lines.push_back(k);
      state.index = table::NextIndex(state.index);
    }
    bool same = record_lines.size() == old_records.size();
    for (std::size_t r = 0; same && r < record_lines.size(); ++r) {
      same = *lines[record_lines[r]].want == old_records[r];
    }
    if (!same) {
      result.refusal =
          "its lines read otherwise than chantab reads them (a CR or zero byte in a "
          "number line, a byte-order mark): nothing merged";
      return result;
    }
  }

  // The scans' channels; a later scan's channel on a frequency an earlier
  // one has is the same channel seen twice.
  std::vector<Incoming> incoming;
  {
    std::set<std::int32_t> earlier;
    for (const ScanTable& scan : scans) {
      std::set<std::int32_t> these;
      for (const ScanChannel& channel : scan.channels) {
        if (earlier.count(channel.frequency) == 0) {
          incoming.push_back({channel, &scan});
          these.insert(channel.frequency);
        }
      }
      earlier.insert(these.begin(), these.end());
    }
  }
  // Pairs: exact matches first, so that a repeated frequency pairs with
  // the channel of its own values; then in file order.
  std::vector<std::optional<std::size_t>> paired_line(incoming.size());
  std::set<std::size_t> taken;
  for (bool exact : {true, false}) {
    for (std::size_t c = 0; c < incoming.size(); ++c) {
      if (paired_line[c]) {
        continue;
      }
      const ScanChannel& channel = incoming[c].channel;
      for (std::size_t k : record_lines) {
        const ChannelRecord& record = *lines[k].want;
        if (taken.count(k) == 0 && record.frequency == channel.frequency &&
            (!exact ||
             (record.symbol_rate == channel.symbol_rate &&
              table::ConstellationSize(record.constellation_code) == channel.constellation))) {
          paired_line[c] = k;
          taken.insert(k);
          break;
        }
      }
    }
  }

  std::string all_scans;
  for (const ScanTable& scan : scans) {
    all_scans += (all_scans.empty() ? "" : ", ") + Printable(scan.file);
  }
  std::vector<std::pair<std::size_t, std::string>> notes;  // line, note
  for (std::size_t c = 0; c < incoming.size(); ++c) {
    if (!paired_line[c]) {
      continue;
    }
    const ScanChannel& channel = incoming[c].channel;
    ChannelRecord& want = *lines[*paired_line[c]].want;
    std::uint8_t code = *table::ConstellationCode(channel.constellation);
    if (want.symbol_rate == channel.symbol_rate && want.constellation_code == code) {
      continue;
    }
    std::string what;
    if (want.symbol_rate != channel.symbol_rate) {
      what +=
          std::to_string(want.symbol_rate) + " -> " + std::to_string(channel.symbol_rate) + " kS/s";
    }
    if (want.constellation_code != code) {
      what += (what.empty() ? "" : ", ") +
              std::to_string(table::ConstellationSize(want.constellation_code)) + "-QAM -> " +
              std::to_string(channel.constellation) + "-QAM";
    }
    result.events.push_back({MergeEvent::Kind::kChanged, channel.frequency,
                             "changed " + std::to_string(channel.frequency) + " kHz (record " +
                                 std::to_string(want.index) + "): " + what});
    want.symbol_rate = channel.symbol_rate;
    want.constellation_code = code;
  }

  // Missing channels: kept with a note, or removed where that renumbers no
  // other record.
  std::vector<std::size_t> missing;
  for (std::size_t k : record_lines) {
    if (taken.count(k) == 0) {
      missing.push_back(k);
    }
  }
  for (std::size_t k : missing) {
    const ChannelRecord& record = *lines[k].want;
    std::string head = "missing " + std::to_string(record.frequency) + " kHz (record " +
                       std::to_string(record.index) + "): ";
    if (options.drop_missing) {
      PlanLine kept = lines[k];
      // The maintainer's comment on the line stays, as a comment line.
      description::CleanLine clean(kept.content);
      if (clean.comment_column() != 0) {
        lines[k].content = kept.content.substr(clean.comment_column() - 1);
        lines[k].want.reset();
      } else {
        lines[k].removed = true;
      }
      if (Realise(lines)) {
        result.events.push_back({MergeEvent::Kind::kDropped, record.frequency, head + "removed"});
        continue;
      }
      lines[k] = std::move(kept);
      result.events.push_back(
          {MergeEvent::Kind::kMissingKept, record.frequency,
           head + "kept: without its line, no line could keep the index of the record after it"});
    } else {
      result.events.push_back({MergeEvent::Kind::kMissingKept, record.frequency, head + "kept"});
    }
    notes.emplace_back(k, "missing from " + all_scans);
  }
  // From the last line up, so that a comment line put above one moves none
  // of the lines still to come.
  std::sort(notes.begin(), notes.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [k, note] : notes) {
    AddNote(lines, k, note, line_end);
  }

  // New channels, by frequency, each with an index that no record has had.
  std::set<std::int32_t> used;
  for (const ChannelRecord& record : old_records) {
    used.insert(record.index);
  }
  std::vector<std::size_t> added;
  for (std::size_t c = 0; c < incoming.size(); ++c) {
    if (!paired_line[c]) {
      added.push_back(c);
    }
  }
  std::stable_sort(added.begin(), added.end(), [&](std::size_t a, std::size_t b) {
    return incoming[a].channel.frequency < incoming[b].channel.frequency;
  });
  auto writable = [&](std::int32_t index) {
    return Classify(index) == ValueClass::kRecordIndex && used.count(index) == 0;
  };
  for (std::size_t c : added) {
    const ScanChannel& channel = incoming[c].channel;
    std::optional<std::int32_t> index;
    if (!used.empty() && *used.rbegin() < description::kMinSymbolRate - 1 &&
        writable(*used.rbegin() + 1)) {
      index = *used.rbegin() + 1;
    }
    for (std::int32_t i = 0; !index && i < description::kMinSymbolRate; ++i) {
      if (writable(i)) {
        index = i;
      }
    }
    if (!index) {
      result.events.push_back({MergeEvent::Kind::kAdded, channel.frequency,
                               "not added " + std::to_string(channel.frequency) +
                                   " kHz: every record index a line can set is taken"});
      continue;
    }
    used.insert(*index);
    ChannelRecord want{channel.frequency, *index, channel.symbol_rate,
                       *table::ConstellationCode(channel.constellation)};
    std::string content = std::to_string(channel.frequency) + ", " +
                          std::to_string(channel.symbol_rate) + ", " +
                          std::to_string(channel.constellation) + ", " + std::to_string(*index) +
                          "  ; new in " + Printable(incoming[c].scan->file);
    if (content.size() > description::kCommentReach) {
      content = std::to_string(channel.frequency) + ", " + std::to_string(channel.symbol_rate) +
                ", " + std::to_string(channel.constellation) + ", " + std::to_string(*index) +
                "  ; new";
    }
    // Where its frequency fits: after the line of the highest frequency up
    // to its own, or before the lowest; then after each later number line,
    // then at the end.
    std::optional<std::size_t> after;
    std::optional<std::size_t> lowest;
    std::size_t last_number = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (!lines[k].want || lines[k].removed) {
        continue;
      }
      last_number = k;
      std::int32_t f = lines[k].want->frequency;
      if (f <= channel.frequency && (!after || f >= lines[*after].want->frequency)) {
        after = k;
      }
      if (!lowest || f < lines[*lowest].want->frequency) {
        lowest = k;
      }
    }
    std::vector<std::size_t> places;
    std::size_t ideal = after ? *after + 1 : lowest.value_or(lines.size());
    places.push_back(ideal);
    constexpr int kLaterPlaces = 4;
    for (std::size_t k = ideal; k < lines.size() && places.size() <= kLaterPlaces; ++k) {
      if (lines[k].want && !lines[k].removed) {
        places.push_back(k + 1);
      }
    }
    places.push_back(last_number + 1);
    bool placed = false;
    for (std::size_t place : places) {
      std::vector<PlanLine> tried = lines;
      InsertLine(tried, place, PlanLine{content, line_end, want});
      if (Realise(tried)) {
        lines = std::move(tried);
        placed = true;
        std::string text = "added " + std::to_string(channel.frequency) + " kHz as record " +
                           std::to_string(*index) + " (" +
                           Channel(channel.symbol_rate, want.constellation_code) + ")";
        if (place != ideal) {
          text +=
              ", after a later channel: where it fits, the record after it could not keep "
              "its index";
        }
        result.events.push_back({MergeEvent::Kind::kAdded, channel.frequency, text});
        break;
      }
    }
    if (!placed) {
      result.events.push_back({MergeEvent::Kind::kAdded, channel.frequency,
                               "not added " + std::to_string(channel.frequency) +
                                   " kHz: no place keeps the other records as they are"});
    }
  }
  std::optional<std::vector<std::string>> contents = Realise(lines);
  if (!contents) {
    result.refusal =
        "the records could not be written as they are (a fault of import: please "
        "report it)";
    return result;
  }
  std::string merged = FormatLayout(Joined(lines, *contents));
  // The guard: the table must hold exactly the records planned.
  std::vector<ChannelRecord> planned;
  for (const PlanLine& line : lines) {
    if (line.want && !line.removed) {
      planned.push_back(*line.want);
    }
  }
  Compiled after = CompileInMemory(merged);
  if (after.status != 0 || !after.table || table::DecodeTable(*after.table).records != planned ||
      table::DecodeTable(*after.table).name != table::DecodeTable(*before.table).name) {
    result.refusal =
        "the merged file would not compile to the records planned (a fault of "
        "import: please report it)";
    return result;
  }
  std::stable_sort(
      result.events.begin(), result.events.end(),
      [](const MergeEvent& a, const MergeEvent& b) { return a.frequency < b.frequency; });
  result.text = std::move(merged);
  return result;
}

}  // namespace chantab::analysis
