// `explain`: a description file line by line, beside what chantab makes of
// each line.
#ifndef CHANTAB_INSPECT_EXPLAIN_H_
#define CHANTAB_INSPECT_EXPLAIN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/record.h"

namespace chantab::inspect {

struct ExplainedLine {
  enum class Kind {
    kName,        // the line the table name comes from
    kIgnored,     // blank, comment, another key, a second NAME, NAME without a value
    kRecord,      // writes `record`
    kStop,        // chantab stops here; `what` is check's error
    kNotReached,  // a number line chantab never gets to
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

// "NUMBER  ECHO  FACTS" without a line end: the echo is the line shortened to
// a fixed width; for a record the facts are chantab's listing line with a "*"
// after each field the line set. With `colour`, ANSI colours mark the kinds.
std::string FormatExplained(const ExplainedLine& line, bool colour);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_EXPLAIN_H_
