#include "analysis/check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <tuple>
#include <utility>

#include "analysis/explain.h"
#include "analysis/raster.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "description/line_rules.h"
#include "table/constellation.h"
#include "table/format.h"
#include "table/record.h"

namespace chantab::analysis {
namespace {

using description::ValueClass;

struct Place {
  std::uint64_t line;
  std::size_t column;
  std::size_t length = 0;  // in the line as read, like the column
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

// `typed` is `meant` with its digits in another order, one digit left out or
// one put in, or with `changed` one digit changed: the slips of a hand on
// the keys.
bool OneSlipFrom(std::string_view typed, std::string_view meant, bool changed = false) {
  if (typed == meant) {
    return false;
  }
  if (typed.size() == meant.size()) {
    if (std::is_permutation(typed.begin(), typed.end(), meant.begin())) {
      return true;
    }
    return changed && std::inner_product(typed.begin(), typed.end(), meant.begin(), std::size_t{0},
                                         std::plus<>(), std::not_equal_to<>()) == 1;
  }
  std::string_view longer = typed.size() > meant.size() ? typed : meant;
  std::string_view shorter = typed.size() > meant.size() ? meant : typed;
  if (longer.size() != shorter.size() + 1) {
    return false;
  }
  std::size_t k = 0;
  while (k < shorter.size() && shorter[k] == longer[k]) {
    ++k;
  }
  return shorter.substr(k) == longer.substr(k + 1);
}

// "256", "256 or 64", "16, 32 or 64".
std::string OneOf(const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += (k == 0 ? "" : k + 1 == values.size() ? " or " : ", ") + values[k];
  }
  return text;
}

// Where `part`, a piece of clean.text(), stands in the line as read.
Place PlaceOf(std::uint64_t line, const description::CleanLine& clean, std::string_view part) {
  const auto index = static_cast<std::size_t>(part.data() - clean.text().data());
  std::size_t column = clean.ColumnOf(index);
  std::size_t length = part.empty() ? 0 : clean.ColumnOf(index + part.size() - 1) + 1 - column;
  return {line, column, length};
}

using description::kCtrlZ;

// "record 17": what a related place is. Short, as most are: a file may
// repeat a frequency on every line, and such a text is kept without a heap
// block.
std::string RecordText(std::int32_t index) {
  std::string text = "record ";
  text += std::to_string(index);
  return text;
}

// A diagnostic of `rule` at `place`, given in the line as stored.
Diagnostic Diagnose(RuleId rule, Place place, std::string text) {
  const Rule& of = RuleOf(rule);
  return {place.line, place.column, of.severity, std::move(text), place.length, of.code, {}, {}};
}

// One warning for the zero bytes that chantab reads (those before a Ctrl-Z),
// at the first, with how many there are: a file padded with zeros compiles,
// but a text file holds none and other programs take it for binary data.
// Those in the table name have a warning of their own, `in_name`.
std::optional<Diagnostic> ZeroBytes(std::string_view bytes, const Diagnostic* in_name) {
  std::string_view read = bytes.substr(0, bytes.find(kCtrlZ));
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  std::size_t count = 0;
  Place first{0, 0};
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] == '\n') {
      ++line;
      line_start = i + 1;
    } else if (read[i] == '\0') {
      std::size_t column = i - line_start + 1;
      if (in_name != nullptr && in_name->line == line && column >= in_name->column &&
          column < in_name->column + in_name->length) {
        continue;
      }
      if (count++ == 0) {
        first = {line, column};
      }
    }
  }
  if (count == 0) {
    return std::nullopt;
  }
  std::string text = count == 1 ? "zero byte: chantab reads it as a blank, but text files hold none"
                                : std::to_string(count) +
                                      " zero bytes, the first here: chantab reads them as "
                                      "blanks, but text files hold none";
  return Diagnose(RuleId::kZeroByte, {first.line, first.column, 1}, std::move(text));
}

// Sorts [first, last) by insertion, which is quick where each element stands
// near its place, and by std::sort once that has taken a few moves an element.
template <typename Iterator>
void SortNearlySorted(Iterator first, Iterator last) {
  const auto budget = 8 * (last - first);
  std::ptrdiff_t moves = 0;
  for (Iterator i = first; i != last; ++i) {
    for (Iterator j = i; j != first && *j < *(j - 1); --j) {
      std::iter_swap(j, j - 1);
      if (++moves > budget) {
        std::sort(first, last);
        return;
      }
    }
  }
}

// The diagnostics of `groups`, taken in that order, sorted by line, then
// column, keeping the order of equal places. A file may hold millions of
// diagnostics: the largest group's storage is kept, the places are sorted,
// and each diagnostic is moved about once.
std::vector<Diagnostic> SortedByPlace(std::array<std::vector<Diagnostic>*, 3> groups) {
  auto largest = std::max_element(groups.begin(), groups.end(), [](const auto* a, const auto* b) {
    return a->size() < b->size();
  });
  // Each group's place in `all`, and where it stands in the order taken.
  struct Part {
    std::size_t start, size, rank;
  };
  std::array<Part, 3> parts{};
  std::size_t rank = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    parts[g] = {0, groups[g]->size(), rank};
    rank += groups[g]->size();
  }
  std::vector<Diagnostic> all = std::move(**largest);
  all.reserve(rank);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups.begin() + static_cast<std::ptrdiff_t>(g) == largest) {
      continue;  // at the start of `all`
    }
    parts[g].start = all.size();
    all.insert(all.end(), std::make_move_iterator(groups[g]->begin()),
               std::make_move_iterator(groups[g]->end()));
    groups[g]->clear();
  }
  // The keys side by side, in the order taken: sorting them touches no
  // diagnostic. Each group comes nearly sorted (by line, a few places of a
  // line apart), so each is sorted by insertion unless that takes long, and
  // the groups are merged.
  struct Key {
    std::uint64_t line;
    std::size_t column, rank, at;
    bool operator<(const Key& other) const {
      return std::tie(line, column, rank) < std::tie(other.line, other.column, other.rank);
    }
  };
  std::vector<Key> keys;
  keys.reserve(all.size());
  for (const Part& part : parts) {
    const auto begin = static_cast<std::ptrdiff_t>(keys.size());
    for (std::size_t k = 0; k < part.size; ++k) {
      const Diagnostic& diagnostic = all[part.start + k];
      keys.push_back({diagnostic.line, diagnostic.column, part.rank + k, part.start + k});
    }
    SortNearlySorted(keys.begin() + begin, keys.end());
    std::inplace_merge(keys.begin(), keys.begin() + begin, keys.end());
  }
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    order[i] = keys[i].at;
  }
  keys = {};
  // all[i] = all[order[i]] for every i, cycle by cycle; a place done points
  // at itself.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (order[i] == i) {
      continue;
    }
    Diagnostic first = std::move(all[i]);
    std::size_t at = i;
    while (order[at] != i) {
      std::size_t from = order[at];
      all[at] = std::move(all[from]);
      order[at] = at;
      at = from;
    }
    all[at] = std::move(first);
    order[at] = at;
  }
  return all;
}

// A record that chantab writes, with the line that writes it.
struct RecordAt {
  std::uint64_t line;
  table::ChannelRecord record;
};

// The plan that a comment of the file names ("; chantab-plan: NAME"), with
// the name's place in the file as stored: the first such comment that
// chantab reads.
struct PlanNamed {
  std::string_view name;
  Place place;
};
std::optional<PlanNamed> FindPlanComment(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  for (std::size_t at = bytes.find(kPlanCommentKey); at != std::string_view::npos;
       at = bytes.find(kPlanCommentKey, at + 1)) {
    std::size_t line_start = bytes.rfind('\n', at);
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    std::size_t before = at;
    while (before > line_start && description::IsBlank(bytes[before - 1]) &&
           bytes[before - 1] != '\n') {
      --before;
    }
    if (before == line_start || bytes[before - 1] != ';') {
      continue;
    }
    std::size_t start = at + kPlanCommentKey.size();
    while (start < bytes.size() && bytes[start] != '\n' && description::IsBlank(bytes[start])) {
      ++start;
    }
    std::size_t end = start;
    while (end < bytes.size() && !description::IsBlank(bytes[end]) && bytes[end] != ';') {
      ++end;
    }
    auto line = static_cast<std::uint64_t>(
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1);
    return PlanNamed{bytes.substr(start, end - start),
                     {line, start - line_start + 1, std::max<std::size_t>(end - start, 1)}};
  }
  return std::nullopt;
}

class Checker {
 public:
  // `bytes` is the whole file, which the lines come from; frequencies are
  // checked against `plan`, if any.
  // `records`, if given, receives each record that chantab writes with its line.
  Checker(std::string_view bytes, const ChannelPlan* plan, std::vector<RecordAt>* records)
      : bytes_(bytes), plan_(plan), records_(records) {
    result_.plan = plan;
    if (bytes.starts_with(description::kByteOrderMark)) {
      in_file_.push_back(Diagnose(RuleId::kByteOrderMark,
                                  {1, 1, description::kByteOrderMark.size()},
                                  "the file starts with a UTF-8 byte-order mark; chantab reads it "
                                  "as part of the first line"));
    }
  }

  void Take(const description::Line& line) {
    last_line_ = line;
    TakeStoredLine(line);
    const description::NumberReading reading(line.text);
    const description::CleanLine& clean = reading.clean();
    if (clean.joined()) {
      std::size_t back = clean.comment_column() + description::kCommentReach;
      Report(RuleId::kCommentReach, {line.number, back, line.text.size() + 1 - back},
             "text after the 255-byte reach of the comment at byte " +
                 std::to_string(clean.comment_column()) + " counts again");
    }
    if (std::optional<description::KeyLine> key = description::SplitKeyLine(clean.text())) {
      TakeKeyLine(line, clean, *key);
      return;
    }
    switch (reading.result()) {
      case description::NumberLine::Result::kIgnored:
        return;
      case description::NumberLine::Result::kConversionError: {
        const description::NumberToken& stop = reading.tokens().back();
        std::string_view token = clean.text().substr(stop.begin, stop.end - stop.begin);
        FailRecordPass(RuleId::kNotAnInteger, PlaceOf(line.number, clean, token),
                       token.empty() ? std::string("empty number (conversion error)")
                                     : Quoted(token) + " is not an integer (conversion error)");
        return;
      }
      case description::NumberLine::Result::kTooManyNumbers:
        FailRecordPass(RuleId::kTooManyNumbers,
                       PlaceOf(line.number, clean,
                               clean.text().substr(reading.unread_begin(),
                                                   reading.unread_end() - reading.unread_begin())),
                       "more than 4 numbers on a line");
        return;
      case description::NumberLine::Result::kNumbers:
        TakeNumbers(line, clean, reading);
        return;
    }
  }

  // A diagnostic placed by the file's bytes already.
  void AddInFile(Diagnostic diagnostic) { in_file_.push_back(std::move(diagnostic)); }

  CheckResult Finish() && {
    for (const SlipCandidate& slip : slips_) {
      ReadSlip(slip);
    }
    if (std::optional<CtrlZPlace> ctrl_z = FindCtrlZBeforeText(bytes_, last_line_)) {
      in_file_.push_back(Diagnose(RuleId::kCtrlZ, {ctrl_z->line, ctrl_z->column, 1},
                                  "Ctrl-Z ends the file for chantab: the " +
                                      Plural(bytes_.size() - ctrl_z->offset - 1, "byte") +
                                      " after it are not read"));
    }
    if (!result_.name) {
      name_stop_ = result_.diagnostics.size();
      Report(RuleId::kMissingName, empty_names_.empty() ? Place{1, 1} : empty_names_.front(),
             "missing table name: no \"NAME = ...\" line with a value");
    } else {
      for (const Place& place : empty_names_) {
        Report(RuleId::kEmptyName, place, "NAME line without a value is ignored");
      }
    }
    if (result_.name && name_fits_) {
      if (lines_before_name_ > 0) {
        Report(RuleId::kRecordsBeforeName, first_line_before_name_,
               Plural(lines_before_name_, "number line") + " before the NAME line (line " +
                   std::to_string(name_line_) + ")");
      }
      AttachRemoval();  // the last record: nothing carries over from it
      CheckRasters();
    } else {
      result_.records = 0;  // chantab stops before it creates the table
      record_warnings_.clear();
    }
    // A zero byte in the name is a key line's warning, never a record's.
    auto in_name = std::find_if(
        result_.diagnostics.begin(), result_.diagnostics.end(),
        [](const Diagnostic& d) { return d.code == RuleOf(RuleId::kZeroInName).code; });
    if (std::optional<Diagnostic> zeros =
            ZeroBytes(bytes_, in_name == result_.diagnostics.end() ? nullptr : &*in_name)) {
      in_file_.push_back(std::move(*zeros));
    }
    // The name pass runs first: its stop comes before the record pass's.
    if (std::optional<std::size_t> stop = name_stop_ ? name_stop_ : record_stop_) {
      result_.stop = result_.diagnostics[*stop];
    }
    result_.diagnostics = SortedByPlace({&in_file_, &result_.diagnostics, &record_warnings_});
    return std::move(result_);
  }

 private:
  // A token whose reading waits for the end of the file: a record index
  // where the lines around give a constellation size or symbol rate, or a
  // symbol rate that may be the only one of its value.
  struct SlipCandidate {
    Place place;        // the token, in the line as read
    Place removing;     // the token with the comma in front of it
    std::size_t token;  // its number on the line, from 0
    std::int32_t value;
    std::int32_t carried_index;  // what the record is numbered without it
    bool sets_constellation;
    bool sets_symbol_rate;
    // The class and value of the token at its place on the number lines
    // before and after; -1: none.
    std::int8_t before = -1;
    std::int8_t after = -1;
    std::int32_t before_value = 0;
    std::int32_t after_value = 0;
    // The ValueClasses that the number line after sets, a bit each; all
    // when there is none, as nothing carries over then.
    unsigned after_sets = ~0U;
  };

  static bool OneSlipFromASize(std::int32_t value) {
    const std::string typed = std::to_string(value);
    return std::any_of(table::kConstellationSizes.begin(), table::kConstellationSizes.end(),
                       [&](std::int32_t size) { return OneSlipFrom(typed, std::to_string(size)); });
  }

  // Token `i` with the comma and blanks in front of it, or for the first
  // token, with those after it.
  static Place Removing(const std::array<Place, description::NumberLine::kMaxNumbers>& places,
                        std::size_t i) {
    const Place& token = places[i];
    if (i > 0) {
      const std::size_t from = places[i - 1].column + places[i - 1].length;
      return {token.line, from, token.column + token.length - from};
    }
    return token;
  }

  template <typename Sets>
  void AddSlip(const std::array<Place, description::NumberLine::kMaxNumbers>& places, std::size_t i,
               std::int32_t value, const Sets& sets) {
    if (record_pass_failed_) {
      return;  // chantab writes no record of the line
    }
    SlipCandidate& slip = slips_.emplace_back();
    slip.place = places[i];
    slip.removing = Removing(places, i);
    slip.token = i;
    slip.value = value;
    slip.carried_index = record_.index;
    slip.sets_constellation = sets(ValueClass::kConstellation);
    slip.sets_symbol_rate = sets(ValueClass::kSymbolRate);
    slip.before = last_classes_[i];
    slip.before_value = last_values_[i];
  }

  // A number line: the line after for the slips of the line before.
  void SeeLineAround(const description::NumberLine& parsed,
                     const std::array<std::int8_t, description::NumberLine::kMaxNumbers>& classes) {
    unsigned sets = 0;
    for (std::size_t i = 0; i < parsed.count; ++i) {
      sets |= 1U << static_cast<unsigned>(classes[i]);
    }
    for (std::size_t k = slips_of_last_line_; k < slips_.size(); ++k) {
      slips_[k].after = classes[slips_[k].token];
      slips_[k].after_value = parsed.values[slips_[k].token];
      slips_[k].after_sets = sets;
    }
    slips_of_last_line_ = slips_.size();
  }

  // How many lines give `rate`, for the rates of the cable range.
  std::uint32_t RateUses(std::int32_t rate) const {
    return rate >= kLeastCableRate && rate <= kGreatestCableRate
               ? rate_uses_[static_cast<std::size_t>(rate)]
               : 0;
  }

  // What a candidate most likely is, now that the file's values are known,
  // as a warning on its record.
  void ReadSlip(const SlipCandidate& slip) {
    const std::string typed = std::to_string(slip.value);
    auto around = [&](ValueClass value_class) {
      const auto wanted = static_cast<std::int8_t>(value_class);
      return slip.before == wanted || slip.after == wanted;
    };
    // The file's only number line: no line tells what it carries, and the
    // values meant are any size and the rates networks run, none for sure.
    const bool alone = slip.before < 0 && slip.after < 0;
    // The sizes the file uses that one slip of the keys makes `typed`.
    std::vector<std::string> sizes;
    if (!slip.sets_constellation && (alone || around(ValueClass::kConstellation))) {
      for (std::int32_t size : table::kConstellationSizes) {
        if ((alone ||
             sizes_used_[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(size)))] >
                 0) &&
            OneSlipFrom(typed, std::to_string(size))) {
          sizes.push_back(std::to_string(size));
        }
      }
    }
    const Place& place = slip.place;
    // A fix sets a field on this line: the line after must set it anew, or
    // the fix would retune the records that carry it over.
    auto next_sets = [&](ValueClass value_class) {
      return (slip.after_sets & (1U << static_cast<unsigned>(value_class))) != 0;
    };
    auto change = [&](const std::string& to, std::string_view unit) -> std::shared_ptr<const Fix> {
      if (alone ||
          !next_sets(unit == "kS/s" ? ValueClass::kSymbolRate : ValueClass::kConstellation)) {
        return nullptr;
      }
      return std::make_shared<const Fix>(
          Fix{"Change " + typed + ", number " + std::to_string(slip.token + 1) + " of line " +
                  std::to_string(place.line) + ", to " + to + " (" + std::string(unit) + ")",
              {At(Stored(place), to)}});
    };
    if (description::Classify(slip.value) == ValueClass::kRecordIndex) {
      // The rates the file uses that lack one digit here.
      std::vector<std::string> rates;
      if (!slip.sets_symbol_rate && (alone || around(ValueClass::kSymbolRate))) {
        for (std::size_t at = 0; at <= typed.size(); ++at) {
          for (char digit = at == 0 ? '1' : '0'; digit <= '9'; ++digit) {
            std::string rate = typed;
            rate.insert(at, 1, digit);
            const std::int32_t value = std::stoi(rate);
            if ((alone ? std::find(kRatesNetworksRun.begin(), kRatesNetworksRun.end(), value) !=
                             kRatesNetworksRun.end()
                       : RateUses(value) > 0) &&
                std::find(rates.begin(), rates.end(), rate) == rates.end()) {
              rates.push_back(rate);
            }
          }
        }
      }
      // Only values the file uses make a fix sure; else any size and the
      // rates networks run are named.
      const bool sure = !alone && (!sizes.empty() || !rates.empty());
      if (!sure && !alone) {
        if (!slip.sets_constellation && around(ValueClass::kConstellation)) {
          for (std::int32_t size : table::kConstellationSizes) {
            if (OneSlipFrom(typed, std::to_string(size))) {
              sizes.push_back(std::to_string(size));
            }
          }
        }
        if (!slip.sets_symbol_rate && around(ValueClass::kSymbolRate)) {
          for (std::int32_t run : kRatesNetworksRun) {
            if (OneSlipFrom(std::to_string(run), typed) &&
                typed.size() + 1 == std::to_string(run).size()) {
              rates.push_back(std::to_string(run));
            }
          }
        }
      }
      if (sizes.empty() && rates.empty()) {
        return;
      }
      std::vector<std::string> meant = sizes;
      for (const std::string& rate : rates) {
        meant.push_back(rate + " kS/s");
      }
      const std::string carried = sizes.empty()   ? "a symbol rate"
                                  : rates.empty() ? "a constellation size"
                                                  : "a constellation size and a symbol rate";
      Diagnostic& warning = record_warnings_.emplace_back(Diagnose(
          sizes.empty() ? RuleId::kSymbolRateSlip : RuleId::kConstellationSlip, Stored(place),
          typed + " becomes record index " + typed +
              (alone ? " on the file's only number line, which lacks " + carried
                     : " where the lines around carry " + carried) +
              ": " + OneOf(meant) + " meant?"));
      if (meant.size() == 1 && sure) {
        warning.fix =
            sizes.empty() ? change(rates[0], "kS/s") : change(sizes[0], "constellation size");
      }
      return;
    }
    if (rate_uses_[static_cast<std::size_t>(slip.value)] != 1) {
      return;  // another line uses the rate
    }
    const auto index = static_cast<std::int8_t>(ValueClass::kRecordIndex);
    const auto rate = static_cast<std::int8_t>(ValueClass::kSymbolRate);
    if (slip.before == index || slip.after == index ||
        (slip.before == rate && slip.before_value == slip.value - 1 &&
         RateUses(slip.before_value) == 1) ||
        (slip.after == rate && slip.after_value == slip.value + 1 &&
         RateUses(slip.after_value) == 1) ||
        slip.value < 2000) {
      Diagnostic& warning = record_warnings_.emplace_back(
          Diagnose(RuleId::kIndexOver999, Stored(place),
                   "a record index stops at 999: " + typed + " is read as a symbol rate of " +
                       typed + " kS/s"));
      // Counting on numbers the record so: the token can go.
      if (slip.value == slip.carried_index && slip.token > 0 &&
          next_sets(ValueClass::kSymbolRate)) {
        warning.fix = std::make_shared<const Fix>(
            Fix{"Remove " + typed + " from line " + std::to_string(place.line) +
                    ": counting on numbers the record " + typed,
                {At(Stored(slip.removing), "")}});
      }
      return;
    }
    if (!alone && rates_given_ < 2) {
      return;  // no other line gives a rate to compare
    }
    // The rates of the other lines that one slip makes this one, or else
    // those that networks run, which the file does not make sure.
    std::vector<std::string> rates;
    for (std::int32_t other = kLeastCableRate; other <= kGreatestCableRate; ++other) {
      if (other != slip.value && RateUses(other) > 0 &&
          OneSlipFrom(typed, std::to_string(other), true)) {
        rates.push_back(std::to_string(other));
      }
    }
    const bool sure = !alone && !rates.empty();
    if (rates.empty()) {
      for (std::int32_t run : kRatesNetworksRun) {
        if (OneSlipFrom(typed, std::to_string(run), true)) {
          rates.push_back(std::to_string(run));
        }
      }
    }
    std::vector<std::string> meant = sizes;
    for (const std::string& other : rates) {
      meant.push_back(other + " kS/s");
    }
    Diagnostic& warning = record_warnings_.emplace_back(
        Diagnose(RuleId::kUnusedSymbolRate, Stored(place),
                 typed + " kS/s is used by no other line and run by no cable network" +
                     (meant.empty() ? std::string() : ": " + OneOf(meant) + " meant?")));
    if (meant.size() == 1 && !alone && (sure || !sizes.empty())) {
      warning.fix =
          sizes.empty() ? change(rates[0], "kS/s") : change(sizes[0], "constellation size");
    }
  }

  // The record that first carried a frequency.
  struct FirstOnFrequency {
    std::int32_t index;
    Place place;  // in the line as read
    std::int32_t symbol_rate;
    bool cable;  // in the cable band at a rate cable carries: it can overlap
    // The last record on the frequency so far, which a copied line repeats.
    std::uint64_t last_line;
    std::int32_t last_symbol_rate;
    std::uint8_t last_constellation_code;
    std::uint64_t last_offset;  // of its line in the file
    bool last_replaced;         // its line gave another frequency before
    bool written;               // chantab writes the record
  };
  // A channel-overlap warning, with the two channels it is about: the
  // record whose line it is on and the one it points to.
  struct OverlapSeen {
    std::size_t warning;  // in record_warnings_
    std::int32_t frequency;
    std::int32_t index;
    std::int32_t symbol_rate;
    Place place;
    std::int32_t other_frequency;
    const FirstOnFrequency* other;
  };
  // A repeated record whose line's removal may be its fix.
  struct Removal {
    std::size_t warning;          // in record_warnings_
    table::ChannelRecord before;  // the record carried into the line
    Fix fix;
  };

  // `place`, in the line as read, in the line as stored: from its first
  // byte to its last, CRs between included.
  Place Stored(Place place) const {
    auto stored = stored_lines_.find(place.line);
    if (stored == stored_lines_.end()) {
      return place;
    }
    std::size_t first = description::StoredColumn(stored->second, place.column);
    if (place.length > 0) {
      place.length =
          description::StoredColumn(stored->second, place.column + place.length - 1) + 1 - first;
    }
    place.column = first;
    return place;
  }
  static TextAt At(Place stored, std::string text) {
    return {stored.line, stored.column, stored.length, std::move(text)};
  }

  // A diagnostic of `rule` at `place`, given in the line as read.
  Diagnostic& Report(RuleId rule, Place place, std::string text) {
    return result_.diagnostics.emplace_back(Diagnose(rule, Stored(place), std::move(text)));
  }
  // An error of the record rule: chantab stops at the first unless the name
  // pass stopped it before.
  void FailRecordPass(RuleId rule, Place place, std::string text) {
    if (!record_pass_failed_) {
      record_pass_failed_ = true;
      record_stop_ = result_.diagnostics.size();
    }
    Report(rule, place, std::move(text));
  }
  // A warning about the record that a line writes: kept only if chantab
  // writes it, which the name pass decides at the end. Null when it is not.
  Diagnostic* WarnRecord(RuleId rule, Place place, std::string text) {
    if (record_pass_failed_) {
      return nullptr;
    }
    return &record_warnings_.emplace_back(Diagnose(rule, Stored(place), std::move(text)));
  }

  // The bytes that remove `line` from the file: all of it with its LF, or
  // up to a Ctrl-Z in it, which stays to end the file.
  std::size_t WholeLine(const description::Line& line) const {
    std::string_view rest = bytes_.substr(static_cast<std::size_t>(line.offset));
    std::size_t end = rest.find_first_of(std::string_view("\n\x1a", 2));
    if (end == std::string_view::npos) {
      return rest.size();
    }
    return rest[end] == '\n' ? end + 1 : end;
  }

  // The text of the comment of the line at `offset`, without blanks at its
  // ends; empty for a line without one.
  std::string_view CommentOf(std::uint64_t offset) const {
    std::string_view rest = bytes_.substr(static_cast<std::size_t>(offset));
    rest = rest.substr(0, rest.find_first_of(std::string_view("\n\x1a", 2)));
    std::size_t semicolon = rest.find(';');
    return semicolon == std::string_view::npos ? std::string_view()
                                               : description::Trim(rest.substr(semicolon + 1));
  }

  // Keeps the stored form of a line whose columns differ from the line as
  // read, where a CR stands in front of or inside the text, and warns when
  // a CR joins text around it.
  void TakeStoredLine(const description::Line& line) {
    const std::uint64_t number = line.number;
    std::string_view stored = bytes_.substr(static_cast<std::size_t>(line.offset));
    stored = stored.substr(0, stored.find_first_of(std::string_view("\n\x1a", 2)));
    std::size_t last_text = stored.find_last_not_of('\r');
    // CRs after the text, the usual CR LF among them, move none of its columns.
    if (last_text == std::string_view::npos || stored.find('\r') > last_text) {
      return;
    }
    stored_lines_.emplace(number, stored.substr(0, last_text + 1));
    std::size_t first_text = stored.find_first_not_of('\r');
    std::size_t joining = 0;
    std::size_t first_column = 0;
    for (std::size_t i = first_text; i < last_text; ++i) {
      if (stored[i] == '\r' && joining++ == 0) {
        first_column = i + 1;
      }
    }
    if (joining > 0) {
      in_file_.push_back(Diagnose(RuleId::kLoneCr, {number, first_column, 1},
                                  "a CR without an LF ends no line: chantab drops it and joins "
                                  "the text around it (" +
                                      Plural(joining, "such CR") + " on this line)"));
    }
  }

  void TakeKeyLine(const description::Line& line, const description::CleanLine& clean,
                   const description::KeyLine& key) {
    const std::uint64_t number = line.number;
    std::string_view text = clean.text();
    Place equals = PlaceOf(number, clean, text.substr(text.find('='), 1));
    if (!description::IsNameKey(key.key)) {
      if (key.key.empty()) {
        Report(RuleId::kNoKey, equals, "\"=\" without a key in front: the line is ignored");
      } else {
        Report(RuleId::kOtherKey, PlaceOf(number, clean, key.key),
               "key " + Quoted(key.key) + " is not NAME: the line is ignored");
      }
      return;
    }
    if (result_.name) {
      Report(RuleId::kSecondName, PlaceOf(number, clean, key.key),
             "second NAME line is ignored: the table name comes "
             "from line " +
                 std::to_string(name_line_))
          .fix = std::make_shared<const Fix>(
          Fix{"Remove line " + std::to_string(number) + ", a second NAME line",
              {{number, 1, WholeLine(line), ""}}});
      return;
    }
    if (key.value.empty()) {
      empty_names_.push_back(equals);
      return;
    }
    result_.name = std::string(key.value);
    name_line_ = number;
    // The compiler looks at 255 bytes of the value; the message gives
    // the length as written.
    std::string_view written = description::Trim(text.substr(text.find('=') + 1));
    std::size_t length = written.size();
    if (key.value.size() > table::kMaxNameLength) {
      name_fits_ = false;
      name_stop_ = result_.diagnostics.size();
      Report(RuleId::kNameTooLong, PlaceOf(number, clean, written),
             "table name is " + std::to_string(length) + " bytes long, at most " +
                 std::to_string(table::kMaxNameLength) + " fit");
    } else if (std::size_t zero = key.value.find('\0'); zero != std::string_view::npos) {
      Report(RuleId::kZeroInName, PlaceOf(number, clean, key.value.substr(zero)),
             "zero byte in the table name: the table keeps only " +
                 Quoted(key.value.substr(0, zero)) + ", the " + Plural(zero, "byte") +
                 " before it");
    }
  }

  void TakeNumbers(const description::Line& line, const description::CleanLine& clean,
                   const description::NumberReading& reading) {
    const std::uint64_t number = line.number;
    const description::NumberLine parsed = reading.ToNumberLine();
    std::array<std::optional<std::int32_t>, 4> given;  // by ValueClass
    std::array<Place, description::NumberLine::kMaxNumbers> places{};
    std::array<std::int8_t, description::NumberLine::kMaxNumbers> classes{-1, -1, -1, -1};
    std::array<std::size_t, 4> of_class{};        // how many tokens of each ValueClass
    std::optional<std::int32_t> frequency_given;  // the last, which the record takes
    for (std::size_t i = 0; i < parsed.count; ++i) {
      const description::NumberToken& token = reading.tokens()[i];
      places[i] = PlaceOf(number, clean, clean.text().substr(token.begin, token.end - token.begin));
      ValueClass value_class = description::Classify(parsed.values[i]);
      classes[i] = static_cast<std::int8_t>(value_class);
      ++of_class[static_cast<std::size_t>(value_class)];
      if (value_class == ValueClass::kFrequency) {
        frequency_given = parsed.values[i];
      }
    }
    auto sets = [&](ValueClass value_class) {
      return of_class[static_cast<std::size_t>(value_class)] > 0;
    };
    SeeLineAround(parsed, classes);
    if (replaced_frequency_) {
      // The line after a line with two frequencies gives the second: the
      // second was typed once too often.
      if (frequency_given == replaced_frequency_->value) {
        const Place& at = replaced_frequency_->removing;
        result_.diagnostics[replaced_frequency_->warning].fix = std::make_shared<const Fix>(
            Fix{"Remove " + std::to_string(replaced_frequency_->value) + " from line " +
                    std::to_string(at.line) + ": line " + std::to_string(number) + " gives it",
                {At(Stored(at), "")}});
      }
      replaced_frequency_.reset();
    }
    std::optional<Place> frequency_place;
    std::optional<Place> index_place;
    for (std::size_t i = 0; i < parsed.count; ++i) {
      std::int32_t value = parsed.values[i];
      auto value_class = static_cast<ValueClass>(classes[i]);
      const Place& place = places[i];
      std::optional<std::int32_t>& earlier = given[static_cast<std::size_t>(value_class)];
      if (earlier) {
        Report(RuleId::kValueReplaced, place,
               "second " + std::string(description::ClassName(value_class)) + " on this line: " +
                   std::to_string(value) + " replaces " + std::to_string(*earlier));
        if (value_class == ValueClass::kFrequency) {
          replaced_frequency_ =
              ReplacedFrequency{result_.diagnostics.size() - 1, Removing(places, i), value};
        }
      }
      earlier = value;
      if (value_class == ValueClass::kFrequency) {
        frequency_place = place;
        CheckFrequencyValue(i, value, place, of_class[static_cast<std::size_t>(value_class)] == 1);
      }
      if (value_class == ValueClass::kSymbolRate) {
        if (value > kGreatestCableRate) {
          Report(RuleId::kSymbolRateOutOfRange, place,
                 "symbol rate " + std::to_string(value) + " kS/s: no cable channel carries it (" +
                     std::to_string(kLeastCableRate) + " to " + std::to_string(kGreatestCableRate) +
                     " kS/s)");
        } else if (rate_uses_[static_cast<std::size_t>(value)]++ == 0 &&
                   of_class[static_cast<std::size_t>(value_class)] == 1 &&
                   std::find(kRatesNetworksRun.begin(), kRatesNetworksRun.end(), value) ==
                       kRatesNetworksRun.end()) {
          // The first line on a rate: whether another uses it, the end of the file tells.
          AddSlip(places, i, value, sets);
        }
        if (value <= kGreatestCableRate) {
          ++rates_given_;
        }
      }
      if (value_class == ValueClass::kConstellation) {
        ++sizes_used_[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(value)))];
      }
      if (value_class == ValueClass::kRecordIndex) {
        index_place = place;
        if (std::optional<std::int32_t> size = NearestSize(value)) {
          // With the line's own constellation, a value that the record would
          // be numbered anyway is plainly an index.
          if (sets(ValueClass::kConstellation) && value == record_.index) {
            continue;
          }
          const std::string size_text = std::to_string(*size);
          Diagnostic& warning =
              Report(RuleId::kIndexNotConstellation, place,
                     std::to_string(value) + " sets the record index, not a constellation size (" +
                         size_text +
                         (sets(ValueClass::kConstellation)
                              ? "? or an index, as the line sets its constellation)"
                              : "?)"));
          // The value alone may not tell which token: "113000, 65, 65".
          if (!sets(ValueClass::kConstellation)) {
            warning.fix = std::make_shared<const Fix>(
                Fix{"Change " + std::to_string(value) + ", number " + std::to_string(i + 1) +
                        " of line " + std::to_string(number) + ", to " + size_text +
                        " (constellation size)",
                    {At(Stored(place), size_text)}});
          }
        } else if (value != record_.index &&
                   ((!sets(ValueClass::kSymbolRate) && value >= 100) ||
                    (!sets(ValueClass::kConstellation) && OneSlipFromASize(value)))) {
          AddSlip(places, i, value, sets);
        }
      }
    }
    last_classes_ = classes;  // the line before, to the slips of the next
    last_values_ = parsed.values;
    if (!given[static_cast<std::size_t>(ValueClass::kFrequency)] &&
        given[static_cast<std::size_t>(ValueClass::kRecordIndex)]) {
      CheckMegahertz(*given[static_cast<std::size_t>(ValueClass::kRecordIndex)], *index_place,
                     given[static_cast<std::size_t>(ValueClass::kConstellation)].has_value());
    }
    ResolveRemoval(given);
    const table::ChannelRecord before = record_;
    description::ApplyNumberLine(std::span(parsed.values.data(), parsed.count), record_);
    if (records_ != nullptr && !record_pass_failed_) {
      records_->push_back({number, record_});
    }

    if (!result_.name && lines_before_name_++ == 0) {
      first_line_before_name_ = places[0];
    }
    if (record_.frequency == 0) {
      WarnRecord(RuleId::kFrequencyZero, places[0],
                 "record " + std::to_string(record_.index) +
                     " is written with frequency 0: no line before it gives a frequency");
    }
    const Place index_at = index_place.value_or(places[0]);
    auto [first_index, new_index] = indexes_.try_emplace(record_.index, index_at);
    if (!new_index) {
      if (Diagnostic* warning = WarnRecord(RuleId::kRepeatedIndex, index_at,
                                           "record index " + std::to_string(record_.index) +
                                               " repeats the record of line " +
                                               std::to_string(first_index->second.line))) {
        warning->related = At(Stored(first_index->second), RecordText(record_.index));
      }
    }
    if (record_.frequency != 0) {
      TakeFrequency(line, clean, frequency_place.value_or(places[0]), frequency_place.has_value(),
                    of_class[static_cast<std::size_t>(ValueClass::kFrequency)] > 1, before);
    }
    if (!record_pass_failed_) {
      ++result_.records;
    }
    record_.index = table::NextIndex(record_.index);
  }

  // The units and band of a frequency that token `i` of a line gives.
  // `alone`: no other frequency on the line.
  void CheckFrequencyValue(std::size_t i, std::int32_t value, const Place& place, bool alone) {
    const bool in_band = value >= kCableBandLow && value <= kCableBandHigh;
    if (in_band && (plan_ == nullptr || OnRaster(*plan_, value))) {
      return;  // the usual line: nothing to say, nothing to build
    }
    const std::string shown = std::to_string(value);
    auto title = [&](const std::string& to, std::string_view unit) {
      return "Change " + shown + ", number " + std::to_string(i + 1) + " of line " +
             std::to_string(place.line) + ", to " + to + " (" + std::string(unit) + ")";
    };
    if (value % 1000 == 0 && value / 1000 >= description::kMinFrequency &&
        value / 1000 <= kCableBandHigh) {
      const std::string khz = std::to_string(value / 1000);
      Report(RuleId::kFrequencyInHz, place,
             "frequency " + shown + " is beyond the cable band: " + khz + " kHz written in Hz?")
          .fix = std::make_shared<const Fix>(Fix{title(khz, "kHz"), {At(Stored(place), khz)}});
    } else if (value > kCableBandHigh && value <= kGreatestCableRate * 1000 && value % 1000 == 0) {
      const std::string rate = std::to_string(value / 1000);
      if (!alone) {
        Report(RuleId::kSymbolRateInSps, place,
               shown + " is read as a frequency of " + rate + " MHz: a symbol rate of " + rate +
                   " kS/s written in S/s?")
            .fix = std::make_shared<const Fix>(Fix{title(rate, "kS/s"), {At(Stored(place), rate)}});
      } else if (value / 10 <= kCableBandHigh) {
        // The line's only frequency: as a rate, the record would take the
        // frequency before it.
        Report(RuleId::kSymbolRateInSps, place,
               shown + " is read as a frequency of " + rate +
                   " MHz: " + std::to_string(value / 10) +
                   " kHz with a 0 too many, or a symbol rate of " + rate + " kS/s written in S/s?");
      } else {
        Report(RuleId::kSymbolRateInSps, place,
               shown + " is read as a frequency of " + rate + " MHz: a symbol rate of " + rate +
                   " kS/s written in S/s?");
      }
    } else if (!in_band) {
      Report(RuleId::kFrequencyOutOfBand, place,
             "frequency " + shown + " kHz is outside the cable band (" +
                 std::to_string(kCableBandLow) + " to " + std::to_string(kCableBandHigh) + " kHz)");
    } else {
      Report(RuleId::kOffRaster, place,
             "frequency " + shown + " kHz is off the raster of plan " + std::string(plan_->name) +
                 ": the nearest channel is " + NearestChannelText(*plan_, value));
    }
  }

  // A record index on a line without a frequency, whose value in kHz would
  // be a cable frequency: a frequency in MHz. A value one off a constellation
  // size is rather that, unless the line sets the constellation too.
  void CheckMegahertz(std::int32_t value, const Place& place, bool sets_constellation) {
    if (value < description::kMinFrequency / 1000 || value > kCableBandHigh / 1000 ||
        (NearestSize(value) && !sets_constellation)) {
      return;
    }
    const std::string khz = std::to_string(value * 1000);
    Report(RuleId::kFrequencyInMhz, place,
           std::to_string(value) + " sets the record index on a line without a frequency: " + khz +
               " kHz written in MHz?")
        .fix =
        std::make_shared<const Fix>(Fix{"Change " + std::to_string(value) + " on line " +
                                            std::to_string(place.line) + " to " + khz + " (kHz)",
                                        {At(Stored(place), khz)}});
  }

  // The record's frequency against those before it: the first record on it,
  // and the channels beside it.
  void TakeFrequency(const description::Line& line, const description::CleanLine& clean,
                     const Place& place, bool given, bool replaced,
                     const table::ChannelRecord& before) {
    const bool cable = IsCableChannel(record_.frequency, record_.symbol_rate);
    auto [first, inserted] = frequencies_.try_emplace(
        record_.frequency,
        FirstOnFrequency{record_.index, place, record_.symbol_rate, cable, line.number,
                         record_.symbol_rate, record_.constellation_code, line.offset, replaced,
                         !record_pass_failed_});
    if (!inserted) {
      FirstOnFrequency& earlier = first->second;
      // A line that gave two frequencies is the one to mend, not the copy.
      const bool copy = given && !earlier.last_replaced &&
                        earlier.last_symbol_rate == record_.symbol_rate &&
                        earlier.last_constellation_code == record_.constellation_code;
      const std::uint64_t copied = earlier.last_line;
      const std::uint64_t copied_offset = earlier.last_offset;
      earlier.last_line = line.number;
      earlier.last_symbol_rate = record_.symbol_rate;
      earlier.last_constellation_code = record_.constellation_code;
      earlier.last_offset = line.offset;
      earlier.last_replaced = replaced;
      Diagnostic* warning = WarnRecord(RuleId::kRepeatedFrequency, place,
                                       "frequency " + std::to_string(record_.frequency) +
                                           " repeats record " + std::to_string(earlier.index) +
                                           " (line " + std::to_string(earlier.place.line) + ")");
      if (warning == nullptr) {
        return;
      }
      warning->related = At(Stored(earlier.place), RecordText(earlier.index));
      // The channel of the last line on this frequency written again, as a
      // copied line: removing the line is the fix, if no line after it takes
      // a value from it. A comment of its own stays, on a line of its own.
      if (copy) {
        std::string_view comment = CommentOf(line.offset);
        TextAt removal{line.number, 1, WholeLine(line), ""};
        std::string kept;
        if (!comment.empty() && comment != CommentOf(copied_offset) && !clean.joined()) {
          removal.length = Stored({line.number, clean.comment_column(), 1}).column - 1;
          kept = ", keeping its comment";
        }
        pending_removal_ =
            Removal{record_warnings_.size() - 1, before,
                    Fix{"Remove line " + std::to_string(line.number) + ", a second record on " +
                            std::to_string(record_.frequency) + " kHz (as on line " +
                            std::to_string(copied) + ")" + kept,
                        {removal}}};
      }
      return;
    }
    if (!cable) {
      return;
    }
    if (first != frequencies_.begin()) {
      CheckOverlap(place, *std::prev(first));
    }
    if (std::next(first) != frequencies_.end()) {
      CheckOverlap(place, *std::next(first));
    }
  }

  void CheckOverlap(const Place& place,
                    const std::pair<const std::int32_t, FirstOnFrequency>& other) {
    const auto& [frequency, neighbour] = other;
    if (!neighbour.cable) {
      return;
    }
    std::int64_t overlap =
        OverlapOf(record_.frequency, record_.symbol_rate, frequency, neighbour.symbol_rate);
    if (overlap <= kOverlapLimit) {
      return;
    }
    if (Diagnostic* warning = WarnRecord(RuleId::kChannelOverlap, place,
                                         OverlapText(record_.frequency, frequency, neighbour.index,
                                                     neighbour.place.line, overlap))) {
      warning->related =
          At(Stored(neighbour.place),
             RecordText(neighbour.index) + ", " + std::to_string(neighbour.symbol_rate) + " kS/s");
      overlaps_.push_back({record_warnings_.size() - 1, record_.frequency, record_.index,
                           record_.symbol_rate, place, frequency, &neighbour});
    }
  }
  static std::string OverlapText(std::int32_t frequency, std::int32_t other_frequency,
                                 std::int32_t other_index, std::uint64_t other_line,
                                 std::int64_t overlap) {
    return "the channel on " + std::to_string(frequency) + " kHz overlaps record " +
           std::to_string(other_index) + " on " + std::to_string(other_frequency) + " kHz (line " +
           std::to_string(other_line) + ") by " + std::to_string((overlap + 500) / 1000) +
           " kHz: their bands (symbol rate x 1.15) clash";
  }

  // Without a plan, each channel against the raster that its line-up keeps
  // there. Then an overlap goes on the channel of the two that is off the
  // raster (the plan's, or else the line-up's), where only one of them is:
  // that is the one moved.
  void CheckRasters() {
    std::vector<LineupChannel> channels;
    std::vector<const std::pair<const std::int32_t, FirstOnFrequency>*> entries;
    if (plan_ == nullptr) {
      for (const auto& entry : frequencies_) {
        if (entry.second.cable && entry.second.written) {
          channels.push_back({entry.first, entry.second.symbol_rate});
          entries.push_back(&entry);
        }
      }
    }
    const LineupRasters rasters = InferLineupRasters(channels);
    auto off = [&](std::int32_t frequency) {
      if (plan_ != nullptr) {
        return !OnRaster(*plan_, frequency);
      }
      auto at = std::lower_bound(
          channels.begin(), channels.end(), frequency,
          [](const LineupChannel& channel, std::int32_t f) { return channel.frequency < f; });
      if (at == channels.end() || at->frequency != frequency) {
        return false;
      }
      const LineupRaster* raster = rasters.Of(static_cast<std::size_t>(at - channels.begin()));
      return raster != nullptr && !raster->Holds(frequency);
    };
    for (const OverlapSeen& seen : overlaps_) {
      if (off(seen.frequency) || !off(seen.other_frequency)) {
        continue;
      }
      const FirstOnFrequency& other = *seen.other;
      Diagnostic& warning = record_warnings_[seen.warning];
      const Place at = Stored(other.place);
      warning.line = at.line;
      warning.column = at.column;
      warning.length = at.length;
      warning.text = OverlapText(
          seen.other_frequency, seen.frequency, seen.index, seen.place.line,
          OverlapOf(seen.frequency, seen.symbol_rate, seen.other_frequency, other.symbol_rate));
      warning.related = At(Stored(seen.place), RecordText(seen.index) + ", " +
                                                   std::to_string(seen.symbol_rate) + " kS/s");
    }
    // Each fix tried infers the rasters again: the first so many only.
    constexpr std::size_t kFixesTried = 64;
    std::size_t fixes_tried = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
      const LineupRaster* raster = rasters.Of(i);
      const std::int32_t frequency = channels[i].frequency;
      if (raster == nullptr || raster->Holds(frequency)) {
        continue;
      }
      const FirstOnFrequency& channel = entries[i]->second;
      Diagnostic& warning =
          record_warnings_.emplace_back(Diagnose(RuleId::kOffLineupRaster, Stored(channel.place),
                                                 OffLineupRasterText(*raster, frequency)));
      bool halfway = false;
      const std::int32_t nearest = raster->Nearest(frequency, &halfway);
      // Moved only where the raster's place is free, clashes with no
      // channel, no other record is on the frequency to move with it, and
      // the line-up's rasters stay.
      if (!halfway && channel.last_line == channel.place.line && nearest >= kCableBandLow &&
          nearest <= kCableBandHigh && !frequencies_.contains(nearest) &&
          !ClashesAt(nearest, channel.symbol_rate, frequency) && fixes_tried++ < kFixesTried &&
          MoveKeepsRasters(channels, rasters, i, nearest)) {
        warning.fix =
            std::make_shared<const Fix>(Fix{"Change " + std::to_string(frequency) + " on line " +
                                                std::to_string(channel.place.line) + " to " +
                                                std::to_string(nearest) + " (the line-up's raster)",
                                            {At(Stored(channel.place), std::to_string(nearest))}});
      }
    }
  }

  // Whether a channel of `symbol_rate` on `frequency` would overlap a
  // channel but the one on `self` by more than the limit.
  bool ClashesAt(std::int32_t frequency, std::int32_t symbol_rate, std::int32_t self) const {
    // No two cable channels overlap from this far apart.
    constexpr std::int64_t kReach =
        std::int64_t{kGreatestCableRate} * (100 + kRollOffPercent) / 100;
    auto clashes = [&](const std::pair<const std::int32_t, FirstOnFrequency>& other) {
      return other.first != self && other.second.cable &&
             OverlapOf(frequency, symbol_rate, other.first, other.second.symbol_rate) >
                 kOverlapLimit;
    };
    auto at = frequencies_.lower_bound(frequency);
    for (auto up = at; up != frequencies_.end() && up->first - frequency <= kReach; ++up) {
      if (clashes(*up)) {
        return true;
      }
    }
    for (auto down = at;
         down != frequencies_.begin() && frequency - std::prev(down)->first <= kReach; --down) {
      if (clashes(*std::prev(down))) {
        return true;
      }
    }
    return false;
  }

  // A repeated record's removal becomes its fix once the next number line
  // shows that no value carries over from it: each field that the record
  // changed, the next line sets anew. `given` is that line's values.
  void ResolveRemoval(const std::array<std::optional<std::int32_t>, 4>& given) {
    if (!pending_removal_) {
      return;
    }
    if (record_pass_failed_) {  // chantab writes no record after it
      AttachRemoval();
      return;
    }
    const table::ChannelRecord& before = pending_removal_->before;
    auto sets = [&](ValueClass value_class) {
      return given[static_cast<std::size_t>(value_class)].has_value();
    };
    if ((record_.frequency == before.frequency || sets(ValueClass::kFrequency)) &&
        (record_.symbol_rate == before.symbol_rate || sets(ValueClass::kSymbolRate)) &&
        (record_.constellation_code == before.constellation_code ||
         sets(ValueClass::kConstellation))) {
      AttachRemoval();
    }
    pending_removal_.reset();
  }
  void AttachRemoval() {
    if (pending_removal_) {
      record_warnings_[pending_removal_->warning].fix =
          std::make_shared<const Fix>(std::move(pending_removal_->fix));
    }
    pending_removal_.reset();
  }

  std::string_view bytes_;         // the file
  const ChannelPlan* plan_;        // frequencies are checked against it, if any
  description::Line last_line_{};  // the last line taken
  std::map<std::uint64_t, std::string_view> stored_lines_;  // lines that hold a CR
  std::vector<Diagnostic> in_file_;                         // placed by the file's bytes already
  CheckResult result_;
  bool name_fits_ = true;
  bool record_pass_failed_ = false;
  std::vector<Diagnostic> record_warnings_;  // about records up to the record pass's stop
  // The errors of each pass where chantab stops, as indexes in
  // result_.diagnostics.
  std::optional<std::size_t> name_stop_;
  std::optional<std::size_t> record_stop_;
  std::map<std::int32_t, Place> indexes_;  // each record index with its first place
  std::uint64_t name_line_ = 0;
  std::vector<Place> empty_names_;
  std::size_t lines_before_name_ = 0;
  Place first_line_before_name_{0, 0};
  table::ChannelRecord record_;
  std::map<std::int32_t, FirstOnFrequency> frequencies_;  // each with its first record
  // A repeated record whose line's removal waits for the next number line.
  std::optional<Removal> pending_removal_;
  std::vector<OverlapSeen> overlaps_;
  std::vector<RecordAt>* records_;  // null: not kept
  // The values the file uses: how many lines give each symbol rate (up to
  // the greatest cable rate), how many tokens each constellation size (by
  // log2), and how many tokens give a cable symbol rate.
  std::vector<std::uint32_t> rate_uses_ = std::vector<std::uint32_t>(kGreatestCableRate + 1);
  std::array<std::size_t, 9> sizes_used_{};
  std::size_t rates_given_ = 0;
  // Tokens that may be slips, read at the end of the file; those of the last
  // number line from `slips_of_last_line_` on, which wait for the line after.
  std::vector<SlipCandidate> slips_;
  std::size_t slips_of_last_line_ = 0;
  std::array<std::int8_t, description::NumberLine::kMaxNumbers> last_classes_{-1, -1, -1, -1};
  std::array<std::int32_t, description::NumberLine::kMaxNumbers> last_values_{};
  // A line's second frequency, which the next line may give again.
  struct ReplacedFrequency {
    std::size_t warning;  // in result_.diagnostics
    Place removing;       // the token with the comma in front of it
    std::int32_t value;
  };
  std::optional<ReplacedFrequency> replaced_frequency_;
};

}  // namespace

std::size_t CountOf(const CheckResult& result, Diagnostic::Severity severity) {
  return static_cast<std::size_t>(
      std::count_if(result.diagnostics.begin(), result.diagnostics.end(),
                    [&](const Diagnostic& d) { return d.severity == severity; }));
}

std::optional<CtrlZPlace> FindCtrlZBeforeText(std::string_view bytes,
                                              const description::Line& last_line) {
  const std::size_t ctrl_z = bytes.find(kCtrlZ);
  if (ctrl_z == std::string_view::npos ||
      std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(ctrl_z) + 1, bytes.end(),
                  [](char c) { return description::IsBlank(c) || c == kCtrlZ; })) {
    return std::nullopt;
  }
  // The Ctrl-Z stands in the last line read, or starts the line after it.
  const auto start = static_cast<std::size_t>(last_line.offset);
  const std::size_t line_end = bytes.substr(0, ctrl_z).find('\n', start);
  if (line_end == std::string_view::npos) {
    return CtrlZPlace{last_line.number, ctrl_z - start + 1, ctrl_z};
  }
  return CtrlZPlace{last_line.number + 1, ctrl_z - line_end, ctrl_z};
}

namespace {

// The whole check but the trial of its fixes; `records`, if given, receives
// the records that chantab writes.
CheckResult CheckOnce(std::string_view bytes, const CheckOptions& options,
                      std::vector<RecordAt>* records) {
  StringSource source(bytes);
  description::LineReader reader(source);
  std::optional<Diagnostic> unknown_plan;
  const ChannelPlan* plan = options.plan;
  if (std::optional<PlanNamed> named = FindPlanComment(bytes)) {
    if (const ChannelPlan* found = FindPlan(named->name)) {
      plan = found;
    } else {
      unknown_plan =
          Diagnose(RuleId::kUnknownPlan, named->place,
                   "no channel plan is called " + Quoted(named->name) + ": " + PlanNames() +
                       (plan != nullptr ? "; plan " + std::string(plan->name) + " is used" : ""));
    }
  }
  Checker checker(bytes, plan, records);
  if (unknown_plan) {
    checker.AddInFile(std::move(*unknown_plan));
  }
  do {
    checker.Take(reader.ReadLine());
  } while (!reader.AtEnd());
  return std::move(checker).Finish();
}

// Fixes are tried, in the order of the file, until this many bytes of fixed
// files have been checked: about 20 fixes of a line-up of 3 KB, none on a
// file over 64 KiB, so that a trial costs a large file or an editor's
// keystroke nothing. Fixes left untried are offered as made, each built
// to change its own line only.
constexpr std::size_t kTrialBytes = std::size_t{64} << 10;

// Whether `fix`, made on the file whose records are `before`, leaves the
// records `after` changed only on its own line: the fields of every other
// record the same, and their indexes too up to its line (after it, a fix
// may number the records anew). A fix of more than one edit is not judged.
std::optional<bool> ChangesOnlyItsLine(std::string_view bytes, const Fix& fix,
                                       const std::vector<RecordAt>& before,
                                       const std::vector<RecordAt>& after) {
  if (fix.edits.size() != 1) {
    return std::nullopt;
  }
  const TextAt& edit = fix.edits.front();
  // How many lines the edit takes away and puts in: lines after it move.
  std::size_t start = 0;
  for (std::uint64_t line = 1; line < edit.line && start != std::string_view::npos; ++line) {
    start = bytes.find('\n', start);
    start = start == std::string_view::npos ? start : start + 1;
  }
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view replaced =
      bytes.substr(std::min(start + edit.column - 1, bytes.size()), edit.length);
  const auto taken = static_cast<std::uint64_t>(std::count(replaced.begin(), replaced.end(), '\n'));
  const auto added =
      static_cast<std::uint64_t>(std::count(edit.text.begin(), edit.text.end(), '\n'));
  // A range that ends with its line's LF, put back with nothing or whole
  // lines, leaves the line after it as it was.
  const std::uint64_t whole = !replaced.empty() && replaced.back() == '\n' &&
                                      (edit.text.empty() || edit.text.back() == '\n')
                                  ? 1
                                  : 0;
  const std::uint64_t lines_before = taken + 1 - whole;
  const std::uint64_t lines_after = added + 1 - whole;
  auto other = [&](std::uint64_t line, std::uint64_t lines_of_edit) {
    return line < edit.line || line >= edit.line + lines_of_edit;
  };
  std::size_t a = 0;
  std::size_t b = 0;
  for (;;) {
    while (a < before.size() && !other(before[a].line, lines_before)) {
      ++a;
    }
    while (b < after.size() && !other(after[b].line, lines_after)) {
      ++b;
    }
    if (a == before.size() || b == after.size()) {
      return a == before.size() && b == after.size();
    }
    const table::ChannelRecord& was = before[a].record;
    const table::ChannelRecord& is = after[b].record;
    if (was.frequency != is.frequency || was.symbol_rate != is.symbol_rate ||
        was.constellation_code != is.constellation_code ||
        (before[a].line < edit.line && was.index != is.index)) {
      return false;
    }
    ++a;
    ++b;
  }
}

}  // namespace

CheckResult CheckDescription(std::string_view bytes, const CheckOptions& options) {
  if (bytes.size() > kTrialBytes) {
    return CheckOnce(bytes, options, nullptr);
  }
  std::vector<RecordAt> records;
  CheckResult result = CheckOnce(bytes, options, &records);
  const std::size_t errors = CountOf(result, Severity::kError);
  std::size_t tried = 0;
  for (Diagnostic& diagnostic : result.diagnostics) {
    if (!diagnostic.fix) {
      continue;
    }
    if (tried + bytes.size() > kTrialBytes) {
      break;
    }
    tried += bytes.size();
    // A fix stays if, made, it adds no diagnostic and changes no other record.
    const std::string fixed = ApplyEdits(bytes, diagnostic.fix->edits);
    std::vector<RecordAt> fixed_records;
    CheckResult after = CheckOnce(fixed, options, &fixed_records);
    const bool sound =
        after.diagnostics.size() <= result.diagnostics.size() &&
        CountOf(after, Severity::kError) <= errors &&
        ChangesOnlyItsLine(bytes, *diagnostic.fix, records, fixed_records).value_or(true);
    if (!sound) {
      diagnostic.fix.reset();
    }
  }
  return result;
}

std::string ApplyEdits(std::string_view bytes, const std::vector<TextAt>& edits) {
  std::vector<std::size_t> starts{0};  // where each line starts
  for (std::size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
    starts.push_back(i + 1);
  }
  std::vector<std::pair<std::size_t, const TextAt*>> by_offset;
  for (const TextAt& edit : edits) {
    if (edit.line >= 1 && edit.line <= starts.size() && edit.column >= 1) {
      std::size_t offset = starts[static_cast<std::size_t>(edit.line - 1)] + edit.column - 1;
      by_offset.emplace_back(std::min(offset, bytes.size()), &edit);
    }
  }
  // From the last to the first, so that each offset still holds.
  std::sort(by_offset.begin(), by_offset.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string edited(bytes);
  for (const auto& [offset, edit] : by_offset) {
    edited.replace(offset, std::min(edit->length, edited.size() - offset), edit->text);
  }
  return edited;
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

}  // namespace chantab::analysis
