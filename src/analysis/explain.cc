/*
 * Splits a description into lines, decides what each one does, and formats each as number, echo
 * and facts. ReadLines cuts the bytes first, then ExplainDescription walks the lines twice: the
 * name pass has to finish before the record pass, because no number line becomes a record without
 * a usable name. One ChannelRecord is carried through the record pass, so each entry shows
 * inherited fields beside the ones its own line set. Where compiling stops, and why, is taken from
 * check's Diagnostic and not worked out here. The formatting functions read nothing but the
 * finished ExplainedLine.
 */
#include "analysis/explain.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "analysis/check.h"
#include "analysis/colour.h"
#include "analysis/kinds.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "description/line_reader.h"
#include "description/line_rules.h"
#include "listing/listing_line.h"
#include "table/format.h"

namespace chantab::analysis {
namespace {

using Kind = ExplainedLine::Kind;

// Counted in columns, not bytes: echoes are cut and padded to it so that the facts line up.
constexpr std::size_t kEchoWidth = 36;

constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kReset = "\x1b[0m";

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + temporary.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += Printable(text);
  quoted += '"';
  return quoted;
}

// The tests run from key to value, so "= x" is reported for its missing key. A NAME line that
// passes them all can only be a later one, since the name pass has taken the first with a value.
std::string WhyIgnored(std::string_view text, std::uint64_t name_line) {
  description::CleanLine clean(text);
  if (std::optional<description::KeyLine> key = description::SplitKeyLine(clean.text())) {
    if (key->key.empty()) {
      return "\"=\" without a key";
    }
    if (!description::IsNameKey(key->key)) {
      return "key " + Quoted(key->key) + " is not NAME";
    }
    if (key->value.empty()) {
      return "NAME without a value";
    }
    return "second NAME (the name is on line " + std::to_string(name_line) + ")";
  }
  // Column 0 means that no comment was cut off, so an ignored line without "=" held only blanks.
  return clean.comment_column() != 0 ? "comment" : "blank";
}

// The class depends on the value alone, not on its place in the line: 482000, 6900, 256 marks
// frequency, symbol rate and constellation and leaves the index unmarked.
ExplainedLine::SetFields FieldsSetBy(std::span<const std::int32_t> values) {
  ExplainedLine::SetFields set;
  for (std::int32_t value : values) {
    switch (description::Classify(value)) {
      case description::ValueClass::kConstellation:
        set.constellation = true;
        break;
      case description::ValueClass::kFrequency:
        set.frequency = true;
        break;
      case description::ValueClass::kRecordIndex:
        set.index = true;
        break;
      case description::ValueClass::kSymbolRate:
        set.symbol_rate = true;
        break;
    }
  }
  return set;
}

// The lines chantab reads, then the lines of text after a Ctrl-Z that ends
// the file, which it never reads.
std::vector<ExplainedLine> ReadLines(std::string_view bytes) {
  std::vector<ExplainedLine> lines;
  StringSource source(bytes);
  description::LineReader reader(source);
  description::Line line{};
  do {
    line = reader.ReadLine();
    // kIgnored is only the starting kind: the passes in ExplainDescription replace it or fill in
    // the reason.
    lines.push_back({line.number, std::string(line.text), Kind::kIgnored, {}, {}, {}});
  } while (!reader.AtEnd());

  std::optional<CtrlZPlace> ctrl_z = FindCtrlZBeforeText(bytes, line);
  if (!ctrl_z) {
    return lines;
  }
  std::string_view outside = bytes.substr(ctrl_z->offset);
  for (std::uint64_t number = ctrl_z->line; !outside.empty(); ++number) {
    // Without a further '\n' find returns npos, and min turns that into the length of the rest.
    std::size_t end = std::min(outside.find('\n'), outside.size());
    std::string what = number == ctrl_z->line
                           ? "the Ctrl-Z at byte " + std::to_string(ctrl_z->column) + " ends it"
                           : "after the Ctrl-Z on line " + std::to_string(ctrl_z->line);
    lines.push_back(
        {number, std::string(outside.substr(0, end)), Kind::kOutside, std::move(what), {}, {}});
    // A last piece without '\n' has end + 1 one past its size, which remove_prefix must not be
    // given.
    outside.remove_prefix(std::min(end + 1, outside.size()));
  }
  return lines;
}

// The line shortened to the echo's width, its control bytes spelled out; in
// *width the columns it fills.
std::string Echo(std::string_view text, std::size_t* width) {
  // Trailing blanks go before the cut, so they alone never make a line look shortened.
  while (!text.empty() && description::IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return PrintableInColumns(text, kEchoWidth, width);
}

// The listing line with "*" after each field the line set.
std::string MarkedListing(const ExplainedLine& line, bool colour) {
  std::string listing = listing::ListingLine(line.record);
  // In the order in which the listing prints its fields; if the two orders differ, the stars land
  // on the wrong fields.
  const std::array<bool, 4> set = {line.set.index, line.set.frequency, line.set.symbol_rate,
                                   line.set.constellation};
  // The listing's fields stand between ", ", and no number holds one.
  constexpr std::string_view kPrefix = "Record: ";
  std::string marked(kPrefix);
  std::string_view rest = std::string_view(listing).substr(kPrefix.size());
  for (std::size_t field = 0; field < set.size(); ++field) {
    // From "0001, 482000, 06900, 256" this takes "0001" and leaves the other three. At the last
    // field find returns npos, so the value is all that is left.
    std::size_t end = rest.find(", ");
    std::string_view value = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    if (field > 0) {
      marked += ", ";
    }
    if (set[field] && colour) {
      marked += std::string(kBold) + std::string(value) + "*" + std::string(kReset);
    } else {
      marked += std::string(value) + (set[field] ? "*" : "");
    }
  }
  return marked;
}

// A record's facts are built from its fields, those of the other kinds from `what`. Without colour
// no escape sequence is added, which FormatFacts relies on.
std::string Facts(const ExplainedLine& line, bool colour) {
  auto painted = [&](std::string_view paint, const std::string& text) {
    return colour ? std::string(paint) + text + std::string(kReset) : text;
  };
  switch (line.kind) {
    case Kind::kName:
      return painted(kBold, "name " + Quoted(line.what));
    case Kind::kIgnored:
      return painted(kDim, "ignored: " + line.what);
    case Kind::kRecord:
      return MarkedListing(line, colour);
    case Kind::kStop:
      return painted(kRed, "stop: " + line.what);
    case Kind::kNotReached:
      return painted(kDim, "not compiled: " + line.what);
    case Kind::kOutside:
      return painted(kDim, "outside the file: " + line.what);
  }
  return line.what;
}

}  // namespace

std::vector<ExplainedLine> ExplainDescription(std::string_view bytes) {
  // Check words the stop; explain quotes it rather than wording it again.
  return ExplainDescription(bytes, CheckDescription(bytes).stop);
}

// The stop is matched by line number alone, so it has to come from a check of these same bytes.
std::vector<ExplainedLine> ExplainDescription(std::string_view bytes,
                                              const std::optional<Diagnostic>& stop) {
  std::vector<ExplainedLine> lines = ReadLines(bytes);
  const std::uint64_t stop_line = stop ? stop->line : 0;  // 0: chantab compiles the file

  // The name pass: the first NAME line with a value.
  std::optional<std::size_t> name_line;
  for (std::size_t i = 0; i < lines.size() && !name_line; ++i) {
    if (lines[i].kind == Kind::kOutside) {
      break;  // text after the Ctrl-Z gives no name either
    }
    std::optional<std::string> name = description::NameCandidate(lines[i].text);
    // An empty value does not end the search: after "NAME =" a later NAME line can still give the
    // name.
    if (name && !name->empty()) {
      name_line = i;
      lines[i].kind = Kind::kName;
      lines[i].what = std::move(*name);
    }
  }
  // Worked out before the record pass, which may overwrite `what` of the NAME line with the error.
  // A name that is too long spoils number lines above it as well as below.
  const bool name_ok = name_line && lines[*name_line].what.size() <= table::kMaxNameLength;
  const std::string not_reached = !name_ok ? std::string("chantab stops in the name pass")
                                           : "chantab stops at line " + std::to_string(stop_line);

  // The record pass, up to the line where chantab stops.
  table::ChannelRecord record;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ExplainedLine& line = lines[i];
    // This also keeps the piece after a Ctrl-Z, which shares its number with the line before it,
    // from being marked as a second stop.
    if (line.kind == Kind::kOutside) {
      break;
    }
    // Tested before the name, so that a NAME line with too long a name turns from kName into
    // kStop.
    if (stop && line.number == stop_line) {
      line.kind = Kind::kStop;
      line.what = stop->text;
      continue;
    }
    if (name_line && i == *name_line) {
      continue;
    }
    // Lines past the stop are still put to the rule, so comments and blanks there keep their own
    // reason.
    description::NumberLine parsed = description::ApplyRecordRule(line.text);
    if (parsed.result == description::NumberLine::Result::kIgnored) {
      line.what = WhyIgnored(line.text, name_line ? lines[*name_line].number : 0);
      continue;
    }
    // The first line the rule rejects is the stop, unless the name pass stopped before.
    if (!name_ok || (stop && line.number > stop_line) ||
        parsed.result != description::NumberLine::Result::kNumbers) {
      line.kind = Kind::kNotReached;
      line.what = not_reached;
      continue;
    }
    std::span<const std::int32_t> values(parsed.values.data(), parsed.count);
    description::ApplyNumberLine(values, record);
    line.kind = Kind::kRecord;
    // Copied after the line's numbers are applied and before the index is counted on, so the entry
    // shows the line's own index.
    line.record = record;
    line.set = FieldsSetBy(values);
    // Reached only by record lines: comments and blanks between two records use up no index.
    record.index = table::NextIndex(record.index);
  }
  return lines;
}

std::string FormatExplained(const ExplainedLine& line, bool colour) {
  std::string number = std::to_string(line.number);
  std::size_t width = 0;
  // Coloured by the kind of each byte; the kinds the carried record marks
  // are not coloured, so the record before does not matter.
  std::string echo = colour ? ColouredInColumns(line.text, LineKinds(line, {}), kEchoWidth, &width)
                            : Echo(line.text, &width);
  // The sizes are unsigned, so both paddings are bounded before subtracting: a five-digit number
  // would otherwise ask for a huge count of blanks. `width` holds columns, as escape sequences and
  // multi-byte letters make the echo's byte count larger.
  std::string text = std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  " +
                     echo + std::string(kEchoWidth - std::min(width, kEchoWidth), ' ') + "  " +
                     Facts(line, colour);
  return text;
}

std::string FormatFacts(const ExplainedLine& line) {
  return Facts(line, false);
}

}  // namespace chantab::analysis
