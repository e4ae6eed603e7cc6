#include "lsp/features.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/summary.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "description/line_reader.h"
#include "description/line_rules.h"
#include "listing/listing_line.h"
#include "table/constellation.h"
#include "table/format.h"

namespace chantab::lsp {
namespace {

using analysis::Diagnostic;
using analysis::ExplainedLine;
using Kind = ExplainedLine::Kind;

// The token that starts at `column` of `line` (either form): up to the next
// "," or ";", or to the end, without the blanks after it; on a key line the
// key, or the value up to a ";".
std::size_t TokenLength(std::string_view line, std::size_t column) {
  if (column == 0 || column > line.size()) {
    return 0;
  }
  std::size_t start = column - 1;
  std::size_t comment = line.find(';');
  std::size_t equals = line.substr(0, comment).find('=');
  std::string_view stops = ",;";
  if (equals != std::string_view::npos) {
    stops = start < equals ? "=;" : ";";
  }
  std::size_t end = std::min(line.find_first_of(stops, start), line.size());
  while (end > start + 1 && description::IsBlank(line[end - 1])) {
    --end;
  }
  return std::max<std::size_t>(end - start, 1);
}

std::string IndexText(const table::ChannelRecord& record) {
  constexpr std::size_t kPrefix = std::string_view("Record: ").size();
  std::string listing = listing::ListingLine(record);
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "#" + temporary.
  std::string text(1, '#');
  text += std::string_view(listing).substr(kPrefix, listing.find(',') - kPrefix);
  return text;
}

std::string ConstellationText(std::uint8_t code) {
  std::int32_t size = table::ConstellationSize(code);
  return size == 0 ? "constellation code " + std::to_string(code) : std::to_string(size) + "-QAM";
}

// "#0100", " 474000 kHz* K21", " 6900 kS/s", " 256-QAM*": the record's
// fields, a "*" after each the line set, the channel's name where the plan
// gives one.
Hint RecordHint(std::uint64_t number, const ExplainedLine& line,
                const analysis::ChannelPlan* plan) {
  // Each part built by appending: GCC 12 warns falsely (-Wrestrict) on
  // " " + temporary at -O3.
  auto part = [](std::initializer_list<std::string_view> pieces, bool set) {
    std::string text;
    for (std::string_view piece : pieces) {
      text += piece;
    }
    return text + (set ? "*" : "");
  };
  const table::ChannelRecord& record = line.record;
  std::string frequency = part({" ", std::to_string(record.frequency), " kHz"}, line.set.frequency);
  if (std::string channel = analysis::ChannelName(plan, record.frequency); !channel.empty()) {
    frequency += ' ';
    frequency += channel;
  }
  return {number,
          {part({IndexText(record)}, line.set.index), std::move(frequency),
           part({" ", std::to_string(record.symbol_rate), " kS/s"}, line.set.symbol_rate),
           part({" ", ConstellationText(record.constellation_code)}, line.set.constellation)},
          {line.set.index, line.set.frequency, line.set.symbol_rate, line.set.constellation},
          true};
}

// What the plan says of a frequency: its channel, or the nearest one.
std::string PlanText(const analysis::ChannelPlan& plan, std::int32_t frequency) {
  std::string name(plan.name);
  if (std::optional<analysis::PlanChannel> channel = analysis::ChannelAt(plan, frequency)) {
    return channel->name.empty() ? "On the raster of plan " + name + "."
                                 : "Channel " + channel->name + " of plan " + name + ".";
  }
  return "Off the raster of plan " + name + ": the nearest channel is " +
         analysis::NearestChannelText(plan, frequency) + ".";
}

// The name as the table stores it: a zero byte ends it.
std::string_view StoredName(std::string_view value) {
  return value.substr(0, value.find('\0'));
}

std::string NameFacts(std::string_view value) {
  std::string_view stored = StoredName(value);
  std::string text(1, '"');
  text += analysis::Printable(stored);
  text += "\", " + std::to_string(stored.size()) + " of " + std::to_string(table::kMaxNameLength) +
          " bytes";
  return text;
}

// The line the table name comes from, with its value: the name line, or the
// stop of a name that does not fit.
std::optional<std::pair<std::uint64_t, std::string>> NameLine(const Analysis& analysis) {
  for (const ExplainedLine& line : analysis.lines()) {
    if (line.kind == Kind::kName) {
      return std::pair(line.number, line.what);
    }
    if (line.kind == Kind::kStop) {
      std::optional<std::string> name = description::NameCandidate(line.text);
      if (name && !name->empty()) {
        return std::pair(line.number, *name);
      }
    }
  }
  return std::nullopt;
}

const ExplainedLine* LineOf(const Analysis& analysis, std::uint64_t number) {
  if (number == 0 || number > analysis.lines().size()) {
    return nullptr;
  }
  return &analysis.lines()[static_cast<std::size_t>(number - 1)];
}

// explain's lines that chantab reads: one per line number, in order. Text
// after a Ctrl-Z is only what check's warning says about it. `stop` is
// check's, which the analysis has made already.
std::vector<ExplainedLine> ChantabLines(std::string_view text,
                                        const std::optional<analysis::Diagnostic>& stop) {
  std::vector<ExplainedLine> lines = analysis::ExplainDescription(text, stop);
  std::erase_if(lines, [](const ExplainedLine& line) { return line.kind == Kind::kOutside; });
  return lines;
}

// The first byte from `from` on that is no ASCII, or the end.
std::size_t NextNonAscii(std::string_view text, std::size_t from) {
  while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80) {
    ++from;
  }
  return from;
}

// The edit that makes `from`, bytes of line `line` from `column`, into `to`:
// only the bytes between their common start and end.
void EditPiece(std::uint64_t line, std::size_t column, std::string_view from, std::string_view to,
               std::vector<Edit>& edits) {
  if (from == to) {
    return;
  }
  std::size_t start = 0;
  while (start < from.size() && start < to.size() && from[start] == to[start]) {
    ++start;
  }
  std::size_t end = 0;
  while (end < from.size() - start && end < to.size() - start &&
         from[from.size() - 1 - end] == to[to.size() - 1 - end]) {
    ++end;
  }
  edits.push_back({{line, column + start, from.size() - start - end},
                   std::string(to.substr(start, to.size() - start - end))});
}

// The edits that make line `line` of the document, `from`, into `to`.
// format changes only ASCII bytes (blanks, commas, the key NAME) and keeps
// every other byte in its order, so the lines are compared piece by piece
// between those bytes: no edit starts or ends inside a character of any
// form of the file, and each replacement is the same text in all of them.
void EditLine(std::uint64_t line, std::string_view from, std::string_view to,
              std::vector<Edit>& edits) {
  const std::size_t before = edits.size();
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    std::size_t i_end = NextNonAscii(from, i);
    std::size_t j_end = NextNonAscii(to, j);
    EditPiece(line, i + 1, from.substr(i, i_end - i), to.substr(j, j_end - j), edits);
    if (i_end == from.size() || j_end == to.size()) {
      if (i_end != from.size() || j_end != to.size()) {
        edits.resize(before);  // not format's kind of change: the line stays
      }
      return;
    }
    if (from[i_end] != to[j_end]) {
      edits.resize(before);
      return;
    }
    i = i_end + 1;
    j = j_end + 1;
  }
}

}  // namespace

Analysis::Analysis(std::string document, const analysis::CheckOptions& options)
    : own_(std::move(document)),
      editor_text_(own_),
      saved_(own_, {}),
      text(saved_.bytes()),
      index(text),
      check(analysis::CheckDescription(text, options)) {
  Finish();
}

Analysis::Analysis(std::string_view editor_text, FileForm form,
                   const analysis::CheckOptions& options)
    : editor_text_(editor_text),
      saved_(editor_text, form),
      text(saved_.bytes()),
      index(text),
      check(analysis::CheckDescription(text, options)) {
  Finish();
}

void Analysis::Finish() {
  if (text.data() != editor_text_.data() || text.size() != editor_text_.size()) {
    editor_index_.emplace(editor_text_);
  }
}

// Made when a feature first asks: diagnostics need none of it.
void Analysis::Explain() const {
  if (explained_) {
    return;
  }
  lines_ = ChantabLines(text, check.stop);
  tokens_.resize(lines_.size());
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const description::NumberReading reading(lines_[k].text);
    if (reading.result() != description::NumberLine::Result::kNumbers) {
      continue;
    }
    const description::CleanLine& clean = reading.clean();
    std::string_view stored = index.ChantabLine(lines_[k].number);
    for (const description::NumberToken& token : reading.tokens()) {
      std::size_t column = description::StoredColumn(stored, clean.ColumnOf(token.begin));
      std::size_t end = description::StoredColumn(stored, clean.ColumnOf(token.end - 1)) + 1;
      tokens_[k].push_back(
          {{lines_[k].number, column, end - column}, *token.value, token.hexadecimal});
    }
  }
  explained_ = true;
}

Position Analysis::ToClient(std::size_t offset, Encoding encoding) const {
  return editor_index_ ? editor_index_->ToClient(saved_.ToEditor(offset), encoding)
                       : index.ToClient(offset, encoding);
}

std::size_t Analysis::ToOffset(Position position, Encoding encoding) const {
  return editor_index_ ? saved_.ToSaved(editor_index_->ToOffset(position, encoding))
                       : index.ToOffset(position, encoding);
}

std::string_view Analysis::EditorText(std::size_t from, std::size_t to) const {
  std::size_t start = saved_.ToEditor(from);
  return editor_text_.substr(start, std::max(start, saved_.ToEditor(to)) - start);
}

Span ProblemSpan(const Analysis& analysis, std::size_t k) {
  const Diagnostic& diagnostic = analysis.check.diagnostics[k];
  // A problem about no text of its line (a missing name, an empty number)
  // still marks the token there, so that an editor shows it.
  std::size_t length =
      diagnostic.length > 0
          ? diagnostic.length
          : TokenLength(analysis.index.ChantabLine(diagnostic.line), diagnostic.column);
  return {diagnostic.line, diagnostic.column, length};
}

Problem ProblemOf(const Analysis& analysis, std::size_t k) {
  const Diagnostic& diagnostic = analysis.check.diagnostics[k];
  Span span = ProblemSpan(analysis, k);
  std::optional<Related> related;
  if (const std::optional<analysis::TextAt>& place = diagnostic.related) {
    related = Related{{place->line, place->column, place->length}, place->text};
  }
  return {
      span, diagnostic.severity, std::string(diagnostic.code), diagnostic.text, std::move(related),
      k};
}

std::vector<Problem> Problems(const Analysis& analysis) {
  std::vector<Problem> problems;
  problems.reserve(analysis.check.diagnostics.size());
  for (std::size_t k = 0; k < analysis.check.diagnostics.size(); ++k) {
    problems.push_back(ProblemOf(analysis, k));
  }
  return problems;
}

std::string Hint::Label() const {
  std::string label;
  for (const std::string& part : parts) {
    label += part;
  }
  return label;
}

std::vector<Hint> Hints(const Analysis& analysis, std::uint64_t first, std::uint64_t last) {
  std::vector<Hint> hints;
  std::optional<std::pair<std::uint64_t, std::string>> name = NameLine(analysis);
  last = std::min<std::uint64_t>(last, analysis.lines().size());
  for (std::uint64_t number = std::max<std::uint64_t>(first, 1); number <= last; ++number) {
    const ExplainedLine& line = analysis.lines()[static_cast<std::size_t>(number - 1)];
    if (name && name->first == number) {
      hints.push_back({number, {"name " + NameFacts(name->second)}});
    } else if (line.kind == Kind::kRecord) {
      hints.push_back(RecordHint(number, line, analysis.check.plan));
    } else if (line.kind == Kind::kNotReached) {
      hints.push_back({number, {"not compiled: " + line.what}});
    }
  }
  return hints;
}

std::optional<HoverText> HoverAt(const Analysis& analysis, std::uint64_t line_number,
                                 std::size_t column) {
  const ExplainedLine* line = LineOf(analysis, line_number);
  if (line == nullptr) {
    return std::nullopt;
  }
  std::optional<std::pair<std::uint64_t, std::string>> name = NameLine(analysis);
  if (name && name->first == line_number) {
    std::string_view stored = analysis.index.ChantabLine(line_number);
    std::string text = "Table name " + NameFacts(name->second) + " as the table stores it.";
    // What the line-up holds, as check --summary gives it, but the name said above.
    if (std::optional<analysis::LineupSummary> summary =
            analysis::SummariseDescription(analysis.text)) {
      std::vector<std::string> lines = analysis::SummaryLines(*summary);
      for (std::size_t i = 1; i < lines.size(); ++i) {
        text += "\n" + lines[i];
      }
    }
    return HoverText{{line_number, 1, stored.size()}, std::move(text)};
  }
  for (const Token& token : analysis.tokens()[static_cast<std::size_t>(line_number - 1)]) {
    if (column < token.span.column || column >= token.span.column + token.span.length) {
      continue;
    }
    description::ValueClass value_class = description::Classify(token.value);
    std::string text = std::to_string(token.value);
    if (token.hexadecimal) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(token.value));
      text += " (" + std::string(hex) + ")";
    }
    text += ": " + std::string(description::ClassName(value_class)) + ".\n" +
            "Why: " + description::ClassRule(value_class) + ".\n";
    if (value_class == description::ValueClass::kFrequency && analysis.check.plan != nullptr &&
        token.value <= analysis::kCableBandHigh) {
      text += PlanText(*analysis.check.plan, token.value) + "\n";
    }
    switch (line->kind) {
      case Kind::kRecord:
        text += "This line writes " + RecordHint(0, *line, analysis.check.plan).Label() +
                " (a * marks what it sets).";
        break;
      case Kind::kNotReached:
        text += "Not compiled: " + line->what + ".";
        break;
      default:
        text += "chantab stops on this line: " + line->what;
        break;
    }
    return HoverText{token.span, std::move(text)};
  }
  return std::nullopt;
}

std::vector<Fix> Fixes(const Analysis& analysis, const std::vector<Problem>& problems) {
  std::vector<Fix> fixes;
  for (const Problem& problem : problems) {
    if (problem.diagnostic >= analysis.check.diagnostics.size()) {
      continue;
    }
    const std::shared_ptr<const analysis::Fix>& fix =
        analysis.check.diagnostics[problem.diagnostic].fix;
    if (!fix) {
      continue;
    }
    std::vector<Edit> edits;
    // A file kept in format's layout keeps it: the fix's line and its
    // block's columns are written as format would.
    for (const analysis::TextAt& edit : analysis::EditsInLayout(analysis.text, fix->edits)) {
      edits.push_back({{edit.line, edit.column, edit.length}, edit.text});
    }
    fixes.push_back({fix->title, std::move(edits), problem});
  }
  return fixes;
}

std::vector<Edit> FormatEdits(const Analysis& analysis, std::uint64_t first, std::uint64_t last,
                              bool* refused, analysis::Layout layout) {
  std::vector<Edit> edits;
  analysis::FormatResult formatted = analysis::FormatDescription(analysis.text, layout);
  *refused = formatted.verdict == analysis::FormatResult::Verdict::kRefused;
  if (formatted.verdict != analysis::FormatResult::Verdict::kChanged) {
    return edits;
  }
  // format keeps every line end, so line k of one is line k of the other.
  std::string_view from = analysis.text;
  std::string_view to = formatted.bytes;
  for (std::uint64_t line = 1; line <= last; ++line) {
    std::size_t from_end = std::min(from.find('\n'), from.size());
    std::size_t to_end = std::min(to.find('\n'), to.size());
    if (line >= first) {
      EditLine(line, from.substr(0, from_end), to.substr(0, to_end), edits);
    }
    if (from_end == from.size() || to_end == to.size()) {
      break;
    }
    from.remove_prefix(from_end + 1);
    to.remove_prefix(to_end + 1);
  }
  return edits;
}

std::vector<Edit> JoinEdits(const Analysis& analysis, const std::vector<Edit>& edits) {
  constexpr std::uint64_t kNearLines = 3;  // edits this many lines apart at most are joined
  constexpr std::size_t kMostEdits = 20;   // more are joined into one
  auto start_of = [&](const Edit& edit) {
    return analysis.index.OffsetOf(edit.span.line, edit.span.column);
  };
  // The edits [first, last) as one.
  auto join = [&](auto first, auto last) {
    std::size_t start = start_of(*first);
    std::size_t at = start;
    std::string replacement;
    for (auto edit = first; edit != last; ++edit) {
      replacement += analysis.EditorText(at, start_of(*edit));
      replacement += edit->replacement;
      at = start_of(*edit) + edit->span.length;
    }
    return Edit{{first->span.line, first->span.column, at - start}, std::move(replacement)};
  };
  std::vector<Edit> joined;
  auto group = edits.begin();
  for (auto edit = edits.begin(); edit != edits.end(); ++edit) {
    if (std::next(edit) == edits.end() ||
        std::next(edit)->span.line > edit->span.line + kNearLines) {
      joined.push_back(join(group, std::next(edit)));
      group = std::next(edit);
    }
  }
  if (joined.size() > kMostEdits) {
    return {join(edits.begin(), edits.end())};
  }
  return joined;
}

std::vector<Symbol> Symbols(const Analysis& analysis) {
  std::vector<Symbol> symbols;
  std::optional<std::pair<std::uint64_t, std::string>> name = NameLine(analysis);
  for (const ExplainedLine& line : analysis.lines()) {
    Span whole{line.number, 1, analysis.index.ChantabLine(line.number).size()};
    if (name && name->first == line.number) {
      std::string_view stored = analysis.index.ChantabLine(line.number);
      std::size_t value = stored.find('=') + 1;
      while (value < stored.size() && description::IsBlank(stored[value])) {
        ++value;
      }
      symbols.push_back({Symbol::Kind::kName,
                         analysis::Printable(StoredName(name->second)),
                         "table name",
                         whole,
                         {line.number, value + 1, TokenLength(stored, value + 1)}});
    } else if (line.kind == Kind::kRecord) {
      const std::vector<Token>& numbers =
          analysis.tokens()[static_cast<std::size_t>(line.number - 1)];
      symbols.push_back({Symbol::Kind::kRecord, IndexText(line.record),
                         std::to_string(line.record.frequency) + " kHz, " +
                             std::to_string(line.record.symbol_rate) + " kS/s, " +
                             ConstellationText(line.record.constellation_code),
                         whole, numbers.empty() ? whole : numbers.front().span});
    }
  }
  return symbols;
}

}  // namespace chantab::lsp
