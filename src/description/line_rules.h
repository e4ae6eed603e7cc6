// What each pass takes from one line of a description file.
#ifndef CHANTAB_DESCRIPTION_LINE_RULES_H_
#define CHANTAB_DESCRIPTION_LINE_RULES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace chantab::description {

// Bytes 0 to 32 are blanks.
inline bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
std::string_view Trim(std::string_view text);

// A comment runs from the first ";" over at most 255 bytes, the ";"
// included; text beyond that reach stays and joins the text in front.
inline constexpr std::size_t kCommentReach = 255;

// A line with its comment removed.
class CleanLine {
 public:
  explicit CleanLine(std::string_view line);
  CleanLine(const CleanLine&) = delete;
  CleanLine& operator=(const CleanLine&) = delete;

  std::string_view text() const { return joined_ ? std::string_view(storage_) : text_; }
  // The column, counted from 1 in the line as read, of text()[index].
  std::size_t ColumnOf(std::size_t index) const;
  // Where the comment began (a column), or 0 for a line without one.
  std::size_t comment_column() const { return comment_column_; }
  // True when text beyond the comment's reach came back into the line.
  bool joined() const { return joined_; }

 private:
  std::string_view text_;
  std::string storage_;  // used only when text beyond the reach came back
  std::size_t comment_column_ = 0;
  bool joined_ = false;
};

// The parts of a line that holds "=": the key in front of the first "=" and
// the value after it, both trimmed; the value is cut to 255 bytes first.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyLine> SplitKeyLine(std::string_view clean_text);

// The key is NAME in any letter case.
bool IsNameKey(std::string_view key);

// The name-pass rule: nullopt when the line gives nothing, otherwise the
// candidate for the table name, which may be empty.
std::optional<std::string> NameCandidate(std::string_view line);

// The record-pass rule's verdict on one line.
struct NumberLine {
  enum class Result { kIgnored, kNumbers, kConversionError, kTooManyNumbers };
  static constexpr std::size_t kMaxNumbers = 4;

  Result result = Result::kIgnored;
  std::array<std::int32_t, kMaxNumbers> values{};
  std::array<std::size_t, kMaxNumbers> columns{};  // where each number's token starts
  std::size_t count = 0;
  // For a failure: the column of the rejected token, or of the text left
  // after the fourth number.
  std::size_t failure_column = 0;
};
NumberLine ApplyRecordRule(std::string_view line);

// One token of a number line, as the record rule splits and converts it.
struct NumberToken {
  // Bytes [begin, end) of CleanLine::text(), trimmed; an empty token stands
  // where its field starts.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::optional<std::int32_t> value;  // nullopt: no integer, the rule stops on it
  // How it is written: with a "-" or "+" sign, and for hexadecimal with one
  // of the prefixes "$", "x", "X", "0x", "0X".
  char sign = 0;
  bool hexadecimal = false;
};

// The one reading of a number line that every tool shares: each token where
// it stands and how it is written, the commas, and what the rule leaves
// unread. ApplyRecordRule's verdict is this reading's (ToNumberLine).
class NumberReading {
 public:
  explicit NumberReading(std::string_view line);
  NumberReading(const NumberReading&) = delete;
  NumberReading& operator=(const NumberReading&) = delete;

  // The line without its comment; offsets below are into its text().
  const CleanLine& clean() const { return clean_; }
  NumberLine::Result result() const { return result_; }
  // The numbers read, then for a conversion error the token it stops on.
  std::span<const NumberToken> tokens() const { return {tokens_.data(), token_count_}; }
  // Where the commas that ended the tokens stand.
  std::span<const std::size_t> commas() const { return {commas_.data(), comma_count_}; }
  // What the rule never reads, without blanks at its ends: the text after
  // the fourth number (kTooManyNumbers) or after the comma that ends the
  // token it stops on (kConversionError); empty otherwise.
  std::size_t unread_begin() const { return unread_begin_; }
  std::size_t unread_end() const { return unread_end_; }
  // The verdict as the record pass takes it.
  NumberLine ToNumberLine() const;

 private:
  CleanLine clean_;
  NumberLine::Result result_ = NumberLine::Result::kIgnored;
  std::array<NumberToken, NumberLine::kMaxNumbers + 1> tokens_{};
  std::size_t token_count_ = 0;
  std::array<std::size_t, NumberLine::kMaxNumbers> commas_{};
  std::size_t comma_count_ = 0;
  std::size_t unread_begin_ = 0;
  std::size_t unread_end_ = 0;
};

// The two ways ApplyRecordRule reads a line, which must agree wherever the
// first one answers. The rule for the lines people write (numbers, commas,
// blanks and a comment within its reach) in one pass over the bytes: false
// leaves the line to the general rule, which takes every line.
bool ApplyCommonRecordRule(std::string_view line, NumberLine& parsed);
NumberLine ApplyGeneralRecordRule(std::string_view line);

}  // namespace chantab::description

#endif  // CHANTAB_DESCRIPTION_LINE_RULES_H_
