// What each pass takes from one line of a description file.
#ifndef CHANTAB_DESCRIPTION_LINE_RULES_H_
#define CHANTAB_DESCRIPTION_LINE_RULES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The two ways ApplyRecordRule reads a line, which must agree wherever the
// first one answers. The rule for the lines people write (numbers, commas,
// blanks and a comment within its reach) in one pass over the bytes: false
// leaves the line to the general rule, which takes every line.
bool ApplyCommonRecordRule(std::string_view line, NumberLine& parsed);
NumberLine ApplyGeneralRecordRule(std::string_view line);

}  // namespace chantab::description

#endif  // CHANTAB_DESCRIPTION_LINE_RULES_H_
