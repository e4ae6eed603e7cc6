/*
 * Keeps the diagnostics' fixed data in one constant table and hands it out, either whole through a
 * span or one row at a time by id. A row's position equals the numeric value of its RuleId, so a
 * lookup is a plain index and needs no search. A constexpr function walks the table during the
 * build, and a static_assert on its result stops compilation if that order or the distinctness of
 * the codes is lost. The table is constant-initialised and its strings are literals, so no call
 * has to come first, and the views handed out stay valid for the whole run.
 */
#include "analysis/rules.h"

#include <array>

namespace chantab::analysis {
namespace {

using std::string_view_literals::operator""sv;

// The size comes from kCount, so a row too many does not compile, while a row too few leaves a
// value-initialised one at the end, with id 0 and an empty code, for the check below to find. An
// example that holds a zero byte needs the sv suffix, as a view made from a plain literal would
// end at that byte. Two literals are split right after an escape because the digits that follow
// would join it: \0 before 6900 would be read as \06, and \x1A would take in 482000. The rules
// test runs each example, so change a row and its example together.
constexpr std::array<Rule, static_cast<std::size_t>(RuleId::kCount)> kRules{{
    {RuleId::kMissingName, "missing-name", Severity::kError,
     "no NAME line with a value: chantab stops before it writes the table", "474000, 6900, 256\n"},
    {RuleId::kNameTooLong, "name-too-long", Severity::kError,
     "a table name longer than 64 bytes, given with its length as written",
     "NAME = Riverside Cable, the town network of the river valley, winter 2026\n"
     "474000, 6900, 256\n"},
    {RuleId::kNotAnInteger, "not-an-integer", Severity::kError,
     "a token of a number line that is no integer (chantab's Conversion error)",
     "NAME = Riverside Cable\n474000, 6900 6875\n"},
    {RuleId::kTooManyNumbers, "too-many-numbers", Severity::kError,
     "text after the fourth number of a line", "NAME = Riverside Cable\n474000, 6900, 256, 1, 2\n"},
    {RuleId::kValueReplaced, "value-replaced", Severity::kWarning,
     "two values of one kind on one line: the first is lost",
     "NAME = Riverside Cable\n474000, 482000\n"},
    {RuleId::kIndexNotConstellation, "index-not-constellation", Severity::kWarning,
     "a value one off a constellation size, which sets the record index",
     "NAME = Riverside Cable\n474000, 6900, 65\n"},
    {RuleId::kOtherKey, "other-key", Severity::kWarning,
     "a key line whose key is not NAME: chantab ignores it",
     "NAME = Riverside Cable\nPLAN = eu\n474000\n"},
    {RuleId::kNoKey, "no-key", Severity::kWarning,
     "a line with \"=\" and no key in front of it: chantab ignores it",
     "NAME = Riverside Cable\n= Riverside Cable\n474000\n"},
    {RuleId::kSecondName, "second-name", Severity::kWarning,
     "a NAME line after the one the name comes from: chantab ignores it",
     "NAME = Riverside Cable\nNAME = Hillside\n474000\n"},
    {RuleId::kEmptyName, "empty-name", Severity::kWarning,
     "a NAME line without a value, before the one the name comes from",
     "NAME =\nNAME = Riverside Cable\n474000\n"},
    {RuleId::kCommentReach, "comment-reach", Severity::kWarning,
     "text after a comment's 255-byte reach, which counts again",
     // The comment's 255 bytes, from its ";", leave ", 64" to the record.
     "NAME = Riverside Cable\n"
     "113000 ; a note pasted from a scan log: the comment runs on past the reach of a "
     "comment, and chantab reads the text after it as part of the line again, here a "
     "constellation size that sets the record and is then lost to whoever reads only the "
     "start of the line in, 64\n"},
    {RuleId::kRecordsBeforeName, "records-before-name", Severity::kWarning,
     "number lines before the NAME line, whose records are written all the same",
     "474000, 6900, 256\nNAME = Riverside Cable\n"},
    {RuleId::kFrequencyZero, "frequency-zero", Severity::kWarning,
     "a record written with frequency 0, as no line before it gives one",
     "NAME = Riverside Cable\n6900, 256\n"},
    {RuleId::kRepeatedIndex, "repeated-index", Severity::kWarning,
     "a record index that a record before has",
     "NAME = Riverside Cable\n474000, 6900, 256\n482000, 0\n"},
    {RuleId::kRepeatedFrequency, "repeated-frequency", Severity::kWarning,
     "a frequency that a record before has, also one carried over",
     "NAME = Riverside Cable\n474000, 6900, 256\n474000, 6900, 256\n"},
    {RuleId::kZeroInName, "zero-in-name", Severity::kWarning,
     "a zero byte in the table name: the table keeps what stands before it",
     "NAME = Net\0work\n474000\n"sv},
    {RuleId::kZeroByte, "zero-byte", Severity::kWarning,
     "zero bytes outside the name, which chantab reads as blanks but no text file holds",
     "NAME = Riverside Cable\n474000,\0"
     "6900\n"sv},
    {RuleId::kByteOrderMark, "byte-order-mark", Severity::kWarning,
     "a UTF-8 byte-order mark, which chantab reads as part of the first line",
     // The mark spoils the first line's key; the name comes from the second.
     "\xEF\xBB\xBFNAME = Riverside Cable\nNAME = Riverside Cable\n474000\n"},
    {RuleId::kLoneCr, "lone-cr", Severity::kWarning,
     "a CR without an LF, which chantab drops, joining the text around it",
     "NAME = Riverside Cable\n474000,\r6900\n"},
    {RuleId::kCtrlZ, "ctrl-z", Severity::kWarning,
     "text after a Ctrl-Z, which ends the file for chantab",
     "NAME = Riverside Cable\n474000\n\x1A"
     "482000\n"},
    {RuleId::kFrequencyInHz, "frequency-in-hz", Severity::kWarning,
     "a frequency 1000 times a cable frequency, written in Hz",
     "NAME = Riverside Cable\n474000000, 6900, 256\n"},
    {RuleId::kSymbolRateInSps, "symbol-rate-in-sps", Severity::kWarning,
     "a frequency of 1218001 to 7200000, whole thousands: a symbol rate in S/s",
     "NAME = Riverside Cable\n6900000\n"},
    {RuleId::kFrequencyInMhz, "frequency-in-mhz", Severity::kWarning,
     "a record index on a line without a frequency, a cable frequency in MHz",
     "NAME = Riverside Cable\n474000, 6900, 256\n482\n"},
    {RuleId::kFrequencyOutOfBand, "frequency-out-of-band", Severity::kWarning,
     "any other frequency outside the cable band, 47 to 1218 MHz",
     "NAME = Riverside Cable\n1500500\n"},
    {RuleId::kSymbolRateOutOfRange, "symbol-rate-out-of-range", Severity::kWarning,
     "a symbol rate above 7200 kS/s, which no cable channel carries",
     "NAME = Riverside Cable\n474000, 27500\n"},
    {RuleId::kChannelOverlap, "channel-overlap", Severity::kWarning,
     "two channels whose bands (symbol rate x 1.15) overlap by more than 300 kHz",
     "NAME = Riverside Cable\n474000, 6900\n475000\n"},
    {RuleId::kOffRaster, "off-raster", Severity::kWarning,
     "with a channel plan, a frequency off its raster",
     "; chantab-plan: eu\nNAME = Riverside Cable\n491000\n"},
    {RuleId::kUnknownPlan, "unknown-plan", Severity::kWarning,
     "a chantab-plan: comment that names no plan",
     "; chantab-plan: fr\nNAME = Riverside Cable\n474000\n"},
    {RuleId::kOffLineupRaster, "off-lineup-raster", Severity::kWarning,
     "without a channel plan, a frequency off the raster that the line-up's channels keep",
     "NAME = Riverside Cable\n474000, 6900, 256\n482000\n490000\n498000\n506000\n515000\n"},
    {RuleId::kConstellationSlip, "constellation-slip", Severity::kWarning,
     "a record index where the lines around carry a constellation size: a size typed wrong",
     "NAME = Riverside Cable\n474000, 6900, 256\n482000, 6900, 265\n490000, 6900, 256\n"},
    {RuleId::kSymbolRateSlip, "symbol-rate-slip", Severity::kWarning,
     "a record index where the lines around carry a symbol rate: a rate missing a digit",
     "NAME = Riverside Cable\n474000, 6900, 256\n482000, 690, 256\n490000, 6900, 256\n"},
    {RuleId::kIndexOver999, "index-over-999", Severity::kWarning,
     "a record index of 1000 or more, which is read as a symbol rate",
     "NAME = Riverside Cable\n474000, 6900, 256\n482000, 6900, 256\n490000, 256, 1000\n"},
    {RuleId::kUnusedSymbolRate, "unused-symbol-rate", Severity::kWarning,
     "a symbol rate that no other line uses and no cable network runs",
     "NAME = Riverside Cable\n474000, 6900, 256\n482000, 6090, 256\n490000, 6900, 256\n"},
}};

// RuleOf indexes the table by RuleId, and editors tell problems apart by code.
constexpr bool EachAtItsPlaceWithACodeOfItsOwn() {
  // Runs only on constant data, so it can be evaluated by the compiler; the nested loop compares
  // each pair of rows once, which costs nothing at run time.
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    // Swapping the rows of kNoKey (7) and kSecondName (8) puts id 8 at i = 7 and fails here. So
    // does a forgotten row: the rows after it move up by one, and if it was the last, place 32
    // holds the value-initialised id 0. The test for an empty code catches a row that is in its
    // place but was given no word.
    if (static_cast<std::size_t>(kRules[i].id) != i || kRules[i].code.empty()) {
      return false;
    }
    // Looking back at the rows before i is enough, since a later duplicate is found when i reaches
    // it.
    for (std::size_t j = 0; j < i; ++j) {
      if (kRules[j].code == kRules[i].code) {
        return false;
      }
    }
  }
  return true;
}
// A new rule therefore needs its enumerator before kCount and its row at the same position here;
// with only one of the two, the build stops instead of RuleOf returning a neighbour's severity and
// text.
static_assert(EachAtItsPlaceWithACodeOfItsOwn(),
              "kRules lists every RuleId once, in order, each with a code of its own");

}  // namespace

// The span refers to the table itself and copies nothing; its order is that of the enumerators,
// which the assertion above guarantees.
std::span<const Rule> Rules() {
  return kRules;
}

// The id must name a rule. kCount converts to an index one past the last row, and operator[] does
// not check its range. The reference is to the static row, so a caller may hold on to it, and to
// the views inside it, without copying.
const Rule& RuleOf(RuleId id) {
  return kRules[static_cast<std::size_t>(id)];
}

}  // namespace chantab::analysis
