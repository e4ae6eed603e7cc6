// `explain`: a description file line by line, beside what chantab makes of
// each line.
#ifndef CHANTAB_ANALYSIS_EXPLAIN_H_
#define CHANTAB_ANALYSIS_EXPLAIN_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/check.h"
#include "table/record.h"

namespace chantab::analysis {

struct ExplainedLine {
  enum class Kind {
    kName,        // the line the table name comes from
    kIgnored,     // blank, comment, another key, a second NAME, NAME without a value
    kRecord,      // writes `record`
    kStop,        // chantab stops here; `what` is check's error
    kNotReached,  // a number line chantab never gets to
    kOutside,     // text after a Ctrl-Z that ends the file; `text` starts at the Ctrl-Z
  };
  // Which fields of `record` this line set; the others carried over, the
  // record index counted on by one.
  struct SetFields {
    bool index = false;
    bool frequency = false;
    bool symbol_rate = false;
    bool constellation = false;
  };

  std::uint64_t number;  // counted from 1
  std::string text;      // the line as read, without its line end
  Kind kind;
  std::string what;  // for every kind but kRecord: the name, or why
  table::ChannelRecord record;
  SetFields set;
};

// Every line of the description `bytes`, read by chantab's line reader and
// line rules, with what the name pass and the record pass make of it.
std::vector<ExplainedLine> ExplainDescription(std::string_view bytes);
// The same where check's stop of `bytes` (CheckDescription(bytes).stop) is
// known already: explain quotes it.
std::vector<ExplainedLine> ExplainDescription(std::string_view bytes,
                                              const std::optional<Diagnostic>& stop);

// "NUMBER  ECHO  FACTS" without a line end: the echo is the line shortened to
// a fixed width; for a record the facts are chantab's listing line with a "*"
// after each field the line set. With `colour`, ANSI colours mark the kinds.
std::string FormatExplained(const ExplainedLine& line, bool colour);

// What FormatExplained prints after the echo, without colours.
std::string FormatFacts(const ExplainedLine& line);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_EXPLAIN_H_
