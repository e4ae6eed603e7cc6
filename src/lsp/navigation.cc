#include "lsp/navigation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "description/classify.h"
#include "description/line_rules.h"
#include "table/constellation.h"

namespace chantab::lsp {
namespace {

using analysis::ExplainedLine;
using Kind = ExplainedLine::Kind;
using description::ValueClass;

// The index of chantab's line `line` (from 1) in the analysis's vectors: a
// size, which 32-bit builds keep narrower than a line number.
std::size_t Index(std::uint64_t line) {
  return static_cast<std::size_t>(line - 1);
}

std::size_t FieldOf(std::int32_t value) {
  return static_cast<std::size_t>(description::Classify(value));
}

const Token* TokenAt(const std::vector<Token>& tokens, std::size_t column) {
  for (const Token& token : tokens) {
    if (column >= token.span.column && column < token.span.column + token.span.length) {
      return &token;
    }
  }
  return nullptr;
}

bool IsCommentOnly(const std::string& text) {
  description::CleanLine clean(text);
  return clean.comment_column() != 0 && description::Trim(clean.text()).empty();
}

bool IsBlankLine(const std::string& text) {
  return description::Trim(text).empty();
}

// The line's text as stored, without the CRs that end it.
Span WholeLine(const Analysis& analysis, std::uint64_t line) {
  std::string_view stored = analysis.index.ChantabLine(line);
  std::size_t end = stored.find_last_not_of('\r');
  return {line, 1, end == std::string_view::npos ? 0 : end + 1};
}

}  // namespace

namespace {

bool IsRecordLine(const Analysis& analysis, std::uint64_t line) {
  return line != 0 && line <= analysis.lines().size() &&
         analysis.lines()[Index(line)].kind == Kind::kRecord;
}

}  // namespace

std::array<std::optional<Span>, 4> CarriedFrom::At(std::uint64_t line) {
  const std::vector<ExplainedLine>& lines = analysis_.lines();
  for (; next_ < line && next_ <= lines.size(); ++next_) {
    if (lines[Index(next_)].kind == Kind::kRecord) {
      for (const Token& token : analysis_.tokens()[Index(next_)]) {
        setters_[FieldOf(token.value)] = token.span;
      }
    }
  }
  if (!IsRecordLine(analysis_, line) || line < next_) {
    return {};
  }
  const ExplainedLine::SetFields& set = lines[Index(line)].set;
  auto carried = [&](ValueClass field, bool is_set) {
    return is_set ? std::nullopt : setters_[static_cast<std::size_t>(field)];
  };
  return {carried(ValueClass::kRecordIndex, set.index),
          carried(ValueClass::kFrequency, set.frequency),
          carried(ValueClass::kSymbolRate, set.symbol_rate),
          carried(ValueClass::kConstellation, set.constellation)};
}

std::vector<Span> Definitions(const Analysis& analysis, std::uint64_t line, std::size_t column) {
  if (!IsRecordLine(analysis, line)) {
    return {};
  }
  std::vector<Span> found;
  const Token* token = TokenAt(analysis.tokens()[Index(line)], column);
  if (token == nullptr) {
    for (const std::optional<Span>& setter : CarriedFrom(analysis).At(line)) {
      if (setter) {
        found.push_back(*setter);
      }
    }
    return found;
  }
  // The last number of the token's field on the record lines above.
  const std::size_t field = FieldOf(token->value);
  std::optional<Span> setter;
  for (std::size_t k = 0; k + 1 < line; ++k) {
    if (analysis.lines()[k].kind == Kind::kRecord) {
      for (const Token& earlier : analysis.tokens()[k]) {
        if (FieldOf(earlier.value) == field) {
          setter = earlier.span;
        }
      }
    }
  }
  if (setter) {
    found.push_back(*setter);
  }
  return found;
}

std::vector<Lens> Lenses(const Analysis& analysis) {
  std::vector<Lens> lenses;
  for (Hint& hint : Hints(analysis, 1, analysis.lines().size())) {
    lenses.push_back({hint.line, hint.Label()});
  }
  return lenses;
}

std::vector<Fold> Folds(const Analysis& analysis) {
  const std::vector<ExplainedLine>& lines = analysis.lines();
  std::vector<std::uint64_t> openers;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (IsCommentOnly(lines[k].text) && (k == 0 || !IsCommentOnly(lines[k - 1].text))) {
      openers.push_back(k + 1);
    }
  }
  std::vector<Fold> folds;
  for (std::size_t i = 0; i < openers.size(); ++i) {
    std::uint64_t last = i + 1 < openers.size() ? openers[i + 1] - 1 : lines.size();
    while (last > openers[i] && IsBlankLine(lines[Index(last)].text)) {
      --last;
    }
    if (last > openers[i]) {
      folds.push_back({openers[i], last});
    }
  }
  return folds;
}

std::vector<Highlight> Highlights(const Analysis& analysis, std::uint64_t line,
                                  std::size_t column) {
  const std::vector<ExplainedLine>& lines = analysis.lines();
  if (line == 0 || line > lines.size() || lines[Index(line)].kind != Kind::kRecord) {
    return {};
  }
  const Token* token = TokenAt(analysis.tokens()[Index(line)], column);
  if (token == nullptr) {
    return {};
  }
  const ValueClass field = description::Classify(token->value);
  if (field != ValueClass::kFrequency && field != ValueClass::kRecordIndex) {
    return {};
  }
  auto value_of = [&](const table::ChannelRecord& record) {
    return field == ValueClass::kFrequency ? record.frequency : record.index;
  };
  const std::int32_t value = value_of(lines[Index(line)].record);
  std::vector<Highlight> highlights;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].kind != Kind::kRecord || value_of(lines[k].record) != value) {
      continue;
    }
    const Token* setter = nullptr;
    for (const Token& candidate : analysis.tokens()[k]) {
      if (candidate.value == value && description::Classify(candidate.value) == field) {
        setter = &candidate;
      }
    }
    if (setter != nullptr) {
      highlights.push_back({setter->span, true});
    } else {
      highlights.push_back({WholeLine(analysis, lines[k].number), false});
    }
  }
  return highlights;
}

std::vector<Completion> Completions(const Analysis& analysis, std::uint64_t line,
                                    std::size_t column) {
  std::string_view stored = analysis.index.ChantabLine(line);
  const std::size_t cursor = std::min(column - 1, stored.size());
  std::string_view before = stored.substr(0, cursor);
  std::string_view after = stored.substr(cursor);
  // Nothing to offer in a comment or on a key line.
  if (before.find(';') != std::string_view::npos ||
      stored.substr(0, stored.find(';')).find('=') != std::string_view::npos) {
    return {};
  }
  auto blank = [](std::string_view text) { return description::Trim(text).empty(); };
  // Each item replaces what was typed of it, the word just before the cursor.
  std::size_t word = cursor;
  while (word > 0 && !description::IsBlank(stored[word - 1]) && stored[word - 1] != ',') {
    --word;
  }
  const std::string_view typed = stored.substr(word, cursor - word);
  const Span replace{line, word + 1, cursor - word};
  std::vector<Completion> completions;
  // A NAME line only on a line of its own: blanks, what was typed of the key, blanks.
  constexpr std::string_view kKey = "NAME";
  if (!analysis.check.name && blank(before.substr(0, word)) && blank(after) &&
      typed.size() <= kKey.size() &&
      std::equal(typed.begin(), typed.end(), kKey.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
      })) {
    completions.push_back({"NAME = ", "the table name, 1 to 64 bytes, on a line of its own",
                           "NAME = ", false, replace});
  }
  // A size only where it stands as a number of its own: a comment line stays
  // one, a number after the cursor is not run into, and a line takes no
  // fifth number.
  std::string_view rest = after.substr(0, after.find_first_of(",;"));
  bool comment_line = blank(before) && blank(rest) && after.find(';') != std::string_view::npos;
  std::string_view field = before.substr(0, word);
  field.remove_prefix(field.find_last_of(',') + 1);
  if (!blank(rest) || comment_line || !blank(field) ||
      std::count(before.begin(), before.end(), ',') >= 4 ||
      typed.find_first_not_of("0123456789") != std::string_view::npos) {
    return completions;  // also no hexadecimal or signed number
  }
  for (std::int32_t size : table::kConstellationSizes) {
    completions.push_back({std::to_string(size),
                           "constellation size: " + std::to_string(size) + "-QAM, code " +
                               std::to_string(*table::ConstellationCode(size)),
                           std::to_string(size), true, replace});
  }
  return completions;
}

}  // namespace chantab::lsp
