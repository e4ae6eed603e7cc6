// What each byte of a description is, as chantab reads it: the one source of
// the colours of the terminal, the language server's semantic tokens and the
// editors' highlighting.
#ifndef CHANTAB_ANALYSIS_KINDS_H_
#define CHANTAB_ANALYSIS_KINDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/explain.h"
#include "table/record.h"

namespace chantab::analysis {

enum class TextKind : std::uint8_t {
  kBlank,      // blanks, line ends, a CR that chantab drops
  kSeparator,  // the "," between numbers, the "=" of a key line
  kKey,        // the NAME key of the line the table name comes from
  kName,       // the table name as that line gives it
  kFrequency,  // the four kinds of number, by value
  kSymbolRate,
  kConstellation,
  kRecordIndex,
  kComment,  // ";" and the bytes within its reach
  kIgnored,  // text chantab reads and ignores: another key line, a second NAME, ...
  kBad,      // a token no number, text after the fourth number, a name too long
  kOutside,  // a Ctrl-Z that ends the file and every byte after it
};

// True for the four kinds of number.
constexpr bool IsNumber(TextKind kind) {
  return kind == TextKind::kFrequency || kind == TextKind::kSymbolRate ||
         kind == TextKind::kConstellation || kind == TextKind::kRecordIndex;
}

// A piece of text of one kind. `begin` and `end` count bytes, in the line as
// read (CRs dropped) for LineKinds, in the file for DescriptionKinds.
struct KindRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  TextKind kind = TextKind::kBlank;
  // For numbers: written with a "$", "x" or "0x" prefix; its value is the
  // one the record carried already (the line repeats it); on a line whose
  // numbers chantab never applies (it stops there or before).
  bool hexadecimal = false;
  bool repeats_carried = false;
  bool not_applied = false;
  friend bool operator==(const KindRange&, const KindRange&) = default;
};

// The pieces of one line of ExplainDescription, in the line as read (its
// `text`), in order; every byte of the text lies in exactly one, and a
// piece never spans two tokens. `carried` is the record the line starts
// from (the record before, its index counted on), which only the
// repeats_carried marks read.
std::vector<KindRange> LineKinds(const ExplainedLine& line, const table::ChannelRecord& carried);

// The pieces of the whole description `bytes`, by file offset, in order,
// covering every byte once: chantab's own reading (its line reader, line
// rules and classification) through ExplainDescription.
std::vector<KindRange> DescriptionKinds(std::string_view bytes);
// The same from the lines that ExplainDescription(bytes) gave.
std::vector<KindRange> DescriptionKinds(std::string_view bytes,
                                        const std::vector<ExplainedLine>& lines);

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_KINDS_H_
