#include "inspect/check.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <utility>

#include "description/classify.h"
#include "description/line_rules.h"
#include "inspect/common.h"
#include "table/constellation.h"
#include "table/format.h"
#include "table/record.h"

namespace chantab::inspect {
namespace {

using description::ValueClass;

struct Place {
  std::uint64_t line;
  std::size_t column;
};

// Values one off a constellation size: they set the record index instead.
std::optional<std::int32_t> NearestSize(std::int32_t value) {
  for (std::int32_t size : table::kConstellationSizes) {
    if (value == size - 1 || value == size + 1) {
      return size;
    }
  }
  return std::nullopt;
}

std::string_view ClassName(ValueClass value_class) {
  switch (value_class) {
    case ValueClass::kConstellation:
      return "constellation size";
    case ValueClass::kFrequency:
      return "frequency";
    case ValueClass::kRecordIndex:
      return "record index";
    case ValueClass::kSymbolRate:
      return "symbol rate";
  }
  return "value";
}

// Text quoted in a message, cut so that a long line stays readable.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 64;
  std::string shown = Printable(text.substr(0, kShown));
  return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

// The token that the record rule rejected, as it stands in the line.
std::string_view TokenAt(std::string_view line, std::size_t column) {
  std::string_view rest = line.substr(std::min(column - 1, line.size()));
  return description::Trim(rest.substr(0, rest.find_first_of(",;")));
}

std::string Plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

class Checker {
 public:
  void Take(const description::Line& line) {
    description::CleanLine clean(line.text);
    if (clean.joined()) {
      Warn({line.number, clean.comment_column() + description::kCommentReach},
           "text after the 255-character reach of the comment at column " +
               std::to_string(clean.comment_column()) + " counts again");
    }
    if (std::optional<description::KeyLine> key = description::SplitKeyLine(clean.text())) {
      TakeKeyLine(line.number, clean, *key);
      return;
    }
    description::NumberLine parsed = description::ApplyRecordRule(line.text);
    Place failure{line.number, parsed.failure_column};
    switch (parsed.result) {
      case description::NumberLine::Result::kIgnored:
        return;
      case description::NumberLine::Result::kConversionError: {
        std::string_view token = TokenAt(line.text, parsed.failure_column);
        Fail(failure, token.empty() ? std::string("empty number (conversion error)")
                                    : Quoted(token) + " is not an integer (conversion error)");
        return;
      }
      case description::NumberLine::Result::kTooManyNumbers:
        Fail(failure, "more than 4 numbers on a line");
        return;
      case description::NumberLine::Result::kNumbers:
        TakeNumbers(line.number, parsed);
        return;
    }
  }

  CheckResult Finish() && {
    if (!result_.name) {
      Fail(empty_names_.empty() ? Place{1, 1} : empty_names_.front(),
           "missing table name: no \"NAME = ...\" line with a value");
    } else {
      for (const Place& place : empty_names_) {
        Warn(place, "NAME line without a value is ignored");
      }
      if (lines_before_name_ > 0) {
        Warn(first_line_before_name_, Plural(lines_before_name_, "number line") +
                                          " before the NAME line (line " +
                                          std::to_string(name_line_) + ")");
      }
    }
    std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                       return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
    return std::move(result_);
  }

 private:
  void Fail(Place place, std::string text) {
    result_.diagnostics.push_back(
        {place.line, place.column, Diagnostic::Severity::kError, std::move(text)});
  }
  void Warn(Place place, std::string text) {
    result_.diagnostics.push_back(
        {place.line, place.column, Diagnostic::Severity::kWarning, std::move(text)});
  }

  void TakeKeyLine(std::uint64_t number, const description::CleanLine& clean,
                   const description::KeyLine& key) {
    std::string_view text = clean.text();
    auto column_of = [&](std::string_view part) {
      return clean.ColumnOf(static_cast<std::size_t>(part.data() - text.data()));
    };
    std::size_t equals_column = clean.ColumnOf(text.find('='));
    if (!description::IsNameKey(key.key)) {
      if (key.key.empty()) {
        Warn({number, equals_column}, "\"=\" without a key in front: the line is ignored");
      } else {
        Warn({number, column_of(key.key)},
             "key " + Quoted(key.key) + " is not NAME: the line is ignored");
      }
      return;
    }
    if (result_.name) {
      Warn({number, column_of(key.key)},
           "second NAME line is ignored: the table name comes "
           "from line " +
               std::to_string(name_line_));
      return;
    }
    if (key.value.empty()) {
      empty_names_.push_back({number, equals_column});
      return;
    }
    result_.name = std::string(key.value);
    name_line_ = number;
    if (key.value.size() > table::kMaxNameLength) {
      Fail({number, column_of(key.value)}, "table name is " + std::to_string(key.value.size()) +
                                               " characters long, at most " +
                                               std::to_string(table::kMaxNameLength) + " fit");
    }
  }

  void TakeNumbers(std::uint64_t number, const description::NumberLine& parsed) {
    std::array<std::optional<std::int32_t>, 4> given;  // by ValueClass
    std::optional<std::size_t> frequency_column;
    for (std::size_t i = 0; i < parsed.count; ++i) {
      std::int32_t value = parsed.values[i];
      ValueClass value_class = description::Classify(value);
      Place place{number, parsed.columns[i]};
      std::optional<std::int32_t>& earlier = given[static_cast<std::size_t>(value_class)];
      if (earlier) {
        Warn(place, "second " + std::string(ClassName(value_class)) + " on this line: " +
                        std::to_string(value) + " replaces " + std::to_string(*earlier));
      }
      earlier = value;
      if (value_class == ValueClass::kFrequency) {
        frequency_column = parsed.columns[i];
      }
      if (value_class == ValueClass::kRecordIndex) {
        if (std::optional<std::int32_t> size = NearestSize(value)) {
          Warn(place, std::to_string(value) + " sets the record index, not a constellation size (" +
                          std::to_string(*size) + "?)");
        }
      }
    }
    description::ApplyNumberLine(std::span(parsed.values.data(), parsed.count), record_);

    if (!result_.name && lines_before_name_++ == 0) {
      first_line_before_name_ = {number, parsed.columns[0]};
    }
    if (record_.frequency != 0) {
      auto [first, inserted] =
          frequencies_.try_emplace(record_.frequency, std::pair(record_.index, number));
      if (!inserted) {
        Warn({number, frequency_column.value_or(parsed.columns[0])},
             "frequency " + std::to_string(record_.frequency) + " repeats record " +
                 std::to_string(first->second.first) + " (line " +
                 std::to_string(first->second.second) + ")");
      }
    }
    ++result_.records;
    record_.index = table::NextIndex(record_.index);
  }

  CheckResult result_;
  std::uint64_t name_line_ = 0;
  std::vector<Place> empty_names_;
  std::size_t lines_before_name_ = 0;
  Place first_line_before_name_{0, 0};
  table::ChannelRecord record_;
  // Each frequency with the record index and line that first carried it.
  std::map<std::int32_t, std::pair<std::int32_t, std::uint64_t>> frequencies_;
};

std::size_t CountOf(const CheckResult& result, Diagnostic::Severity severity) {
  return static_cast<std::size_t>(
      std::count_if(result.diagnostics.begin(), result.diagnostics.end(),
                    [&](const Diagnostic& d) { return d.severity == severity; }));
}

}  // namespace

CheckResult CheckDescription(description::ByteSource& source) {
  description::LineReader reader(source);
  Checker checker;
  do {
    checker.Take(reader.ReadLine());
  } while (!reader.AtEnd());
  return std::move(checker).Finish();
}

std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic) {
  return std::string(file) + ":" + std::to_string(diagnostic.line) + ":" +
         std::to_string(diagnostic.column) + ": " +
         (diagnostic.severity == Diagnostic::Severity::kError ? "error: " : "warning: ") +
         diagnostic.text;
}

std::string FormatSummary(std::string_view file, const CheckResult& result) {
  std::string table = result.name ? "table " + Quoted(*result.name) : "no table name";
  return std::string(file) + ": " + table + ", " + Plural(result.records, "record") + ", " +
         Plural(CountOf(result, Diagnostic::Severity::kError), "error") + ", " +
         Plural(CountOf(result, Diagnostic::Severity::kWarning), "warning");
}

}  // namespace chantab::inspect
