/*
 * Turns one line of a description file into a candidate for the table name or into up to four
 * 32-bit integers with their columns. NameCandidate and NumberReading both start from CleanLine,
 * which takes the comment out and maps places in the remaining text back to the line as read.
 * ApplyRecordRule first tries one pass over the raw bytes; where that declines, NumberReading
 * splits at commas, converts field by field and notes where it stopped. Both ways must agree
 * wherever the first answers, so a change to one needs its match in the other.
 */
#include "description/line_rules.h"

#include <algorithm>
#include <cstring>

#include "description/integer.h"
#include "description/word_at_a_time.h"

namespace chantab::description {
namespace {

// For a text of blanks only this is the whole size, which substr still accepts and turns into an
// empty view.
std::size_t LeadingBlanks(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && IsBlank(text[count])) {
    ++count;
  }
  return count;
}

// A failed line yields no numbers, only where it failed.
NumberLine Failed(NumberLine::Result result, std::size_t column) {
  NumberLine failed;
  failed.result = result;
  failed.failure_column = column;
  return failed;
}

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  return TrimEnd(text.substr(LeadingBlanks(text)));
}

// Unless text comes back from behind the comment, text() is a view into the caller's line, which
// then has to outlive this object.
CleanLine::CleanLine(std::string_view line) : text_(line) {
  std::size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) {
    return;
  }
  comment_column_ = semicolon + 1;
  text_ = line.substr(0, semicolon);
  // The size counts from the ";" on: 255 bytes vanish whole, while of 256 the last one comes back.
  if (line.size() - semicolon > kCommentReach) {
    storage_.reserve(line.size() - kCommentReach);
    storage_.append(text_);
    storage_.append(line.substr(semicolon + kCommentReach));
    joined_ = true;
  }
}

std::size_t CleanLine::ColumnOf(std::size_t index) const {
  // `text_` still ends at the ";" even when joined, so its size marks the seam. In "ab;", 254
  // blanks and "cd", index 2 becomes 257 and the column is 258.
  if (joined_ && index >= text_.size()) {
    index += kCommentReach;
  }
  return index + 1;
}

std::optional<KeyLine> SplitKeyLine(std::string_view clean_text) {
  std::size_t equals = clean_text.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  // Cutting before trimming matters: 255 blanks and then "late" give an empty value.
  std::string_view value = clean_text.substr(equals + 1, kCommentReach);
  return KeyLine{Trim(clean_text.substr(0, equals)), Trim(value)};
}

bool IsNameKey(std::string_view key) {
  constexpr std::string_view kName = "NAME";
  if (key.size() != kName.size()) {
    return false;
  }
  // The sizes are equal here, so `kName[i]` stays in range. Only ASCII letters are folded,
  // whatever the locale.
  for (std::size_t i = 0; i < key.size(); ++i) {
    char c = key[i];
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    if (c != kName[i]) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> NameCandidate(std::string_view line) {
  CleanLine clean(line);
  std::optional<KeyLine> key_line = SplitKeyLine(clean.text());
  if (!key_line || !IsNameKey(key_line->key)) {
    return std::nullopt;
  }
  // Copied, because the views may point into the storage of `clean`, which ends with this call.
  return std::string(key_line->value);
}

namespace {

// "=" ends no token, so a token that holds one must fail to convert; otherwise the one-pass rule
// would take a line that the general rule ignores.
bool EndsToken(char c) {
  return IsBlank(c) || c == ',' || c == ';';
}

using words::kEachByte;

// The eight bytes from `p` on as one word (`p` lies before `end`); bytes at or
// past `end` read as 0.
std::uint64_t WordAt(const char* p, const char* begin, const char* end) {
  std::uint64_t word = 0;
  const auto left = static_cast<std::size_t>(end - p);
  if (left >= sizeof word) {
    word = words::Load(p);
  } else if (static_cast<std::size_t>(end - begin) >= sizeof word) {
    // For a line of ten bytes and `p` at index 7, this loads bytes 2 to 9 and shifts out five,
    // with nothing read past the line. `left` is at least 1, so the shift stays at 56 bits or
    // less.
    word = words::Load(end - sizeof word);  // the line's last eight bytes,
    word >>= 8 * (sizeof word - left);      // moved down to start at `p`
  } else {
    std::memcpy(&word, p, left);
  }
  return word;
}

// How many decimal digits lead `word`: 0 to 8.
unsigned LeadingDigits(std::uint64_t word) {
  // Without the high bits no sum carries into the next byte: the largest is 0x7F + 0x50 = 0xCF.
  const std::uint64_t low = word & (kEachByte * 0x7F);
  // A byte is no digit when its high bit is set, or it lies above '9' or below '0'.
  const std::uint64_t above_nine = low + kEachByte * (0x7F - '9');
  const std::uint64_t from_zero = low + kEachByte * (0x80 - '0');
  // '/' gives 0x7F and '0' gives 0x80 in `from_zero`, hence the inversion. `word` itself marks
  // bytes such as 0xB0, whose low bits look like '0'. The zeros past the line's end are marked
  // too, so a run stops there.
  const std::uint64_t others = (word | above_nine | ~from_zero) & words::kHighBits;
  return others == 0 ? 8 : static_cast<unsigned>(words::FirstMarked(others));
}

// The value of the `count` (1 to 7) leading digits of `word`.
std::uint32_t ValueOfDigits(std::uint64_t word, unsigned count) {
  // Shifted up, the digits end at the last byte and zeros lead them.
  std::uint64_t digits = (word ^ (kEachByte * '0')) << (8 * (8 - count));
  // For "474000" the bytes are now 0 0 4 7 4 0 0 0. The pairs become 0, 47, 40, 0 and the groups
  // 47 and 4000, so the result is 47 * 10000 + 4000. No step overflows its lane: pairs reach 99 at
  // most, groups 9999.
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;    // pairs of digits
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;  // groups of four
  return static_cast<std::uint32_t>((digits & 0xFFFF) * 10000 + (digits >> 32));
}

}  // namespace

bool ApplyCommonRecordRule(std::string_view line, NumberLine& parsed) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* p = begin;
  for (;;) {
    while (p != end && IsBlank(*p)) {
      ++p;
    }
    if (p == end) {
      break;
    }
    if (*p == ';') {
      // Text behind the comment's reach would join the line, which only the general rule can do.
      if (static_cast<std::size_t>(end - p) > kCommentReach) {
        return false;
      }
      break;
    }
    // Checked only once another token starts, so "1,2,3,4," with its closing comma still passes.
    if (parsed.count == NumberLine::kMaxNumbers) {
      return false;
    }
    const char* token = p;
    std::uint32_t value = 0;
    unsigned digits = 8;             // 8: more digits than read here, or words not used
    if constexpr (words::kUsable) {  // digits eight bytes at a time
      std::uint64_t word = WordAt(p, begin, end);
      digits = LeadingDigits(word);
      if (digits > 0 && digits < 8) {
        value = ValueOfDigits(word, digits);
        p += digits;
      }
    }
    // In "0x1F" the word gives one digit and stops at the "x"; the scan then goes on to the
    // token's end and converts it whole, from `token`.
    if (digits == 8 || (p != end && !EndsToken(*p))) {  // long, signed, hexadecimal or no number
      while (p != end && !EndsToken(*p)) {
        ++p;
      }
      std::optional<std::int32_t> converted =
          ConvertInteger(std::string_view(token, static_cast<std::size_t>(p - token)));
      if (!converted) {
        return false;
      }
      value = static_cast<std::uint32_t>(*converted);
    } else if (p == token) {
      // Only a comma can stand here: an empty field, as in "1,,2".
      return false;
    }
    parsed.values[parsed.count] = static_cast<std::int32_t>(value);
    parsed.columns[parsed.count] = static_cast<std::size_t>(token - begin) + 1;
    ++parsed.count;
    while (p != end && IsBlank(*p)) {
      ++p;
    }
    // A ";" is left for the top of the loop, which checks its reach. Anything else, as the "2" in
    // "1 2", belongs to the same field and spoils it.
    if (p != end && *p == ',') {
      ++p;
    } else if (p != end && *p != ';') {
      return false;
    }
  }
  parsed.result = parsed.count == 0 ? NumberLine::Result::kIgnored : NumberLine::Result::kNumbers;
  return true;
}

namespace {

// The sign and prefix of a trimmed token, as the conversion reads them.
void NoteForm(std::string_view token, NumberToken& parsed) {
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    parsed.sign = token.front();
    token.remove_prefix(1);
  }
  // Tested after the sign is gone, so "-x10" gets both marks.
  parsed.hexadecimal = token.starts_with('$') || token.starts_with('x') || token.starts_with('X') ||
                       token.starts_with("0x") || token.starts_with("0X");
}

}  // namespace

NumberReading::NumberReading(std::string_view line) : clean_(line) {
  const std::string_view text = clean_.text();
  std::size_t offset = LeadingBlanks(text);  // of `rest` within `text`
  std::string_view rest = TrimEnd(text.substr(offset));
  // A "=" anywhere outside the comment makes the line no number line, even behind valid numbers as
  // in "1,2 = 3".
  if (rest.empty() || rest.find('=') != std::string_view::npos) {
    return;
  }
  // An empty `rest` ends the loop, so the last comma of "1,2," opens no further token, while the
  // inner field of "1,,2" is read as an empty one.
  while (token_count_ < NumberLine::kMaxNumbers && !rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view field = rest.substr(0, comma);
    std::size_t field_offset = offset;
    if (comma == std::string_view::npos) {
      rest = {};
    } else {
      commas_[comma_count_++] = offset + comma;
      rest.remove_prefix(comma + 1);
      offset += comma + 1;
    }
    const std::size_t lead = LeadingBlanks(field);
    // A field of blanks only keeps its own start as the place of its empty token.
    if (lead < field.size()) {
      field_offset += lead;
    }
    const std::string_view trimmed = TrimEnd(field.substr(lead));
    NumberToken& token = tokens_[token_count_++];
    token.begin = field_offset;
    token.end = field_offset + trimmed.size();
    token.value = ConvertInteger(trimmed);
    NoteForm(trimmed, token);
    if (!token.value) {
      result_ = NumberLine::Result::kConversionError;
      // In "1, 2x , 3" the token "2x" fails with `offset` at 7, behind the second comma; one blank
      // is skipped, and the unread text is [8, 9).
      const std::size_t unread = LeadingBlanks(rest);
      unread_begin_ = offset + unread;
      unread_end_ = offset + std::max(unread, TrimEnd(rest).size());
      return;
    }
  }
  // Text left after four numbers is too much whatever it holds; it is never converted.
  if (!rest.empty()) {
    result_ = NumberLine::Result::kTooManyNumbers;
    unread_begin_ = offset + LeadingBlanks(rest);
    unread_end_ = offset + rest.size();
    return;
  }
  result_ = NumberLine::Result::kNumbers;
}

NumberLine NumberReading::ToNumberLine() const {
  switch (result_) {
    case NumberLine::Result::kIgnored:
      return {};
    case NumberLine::Result::kConversionError:
      // The token that failed is the last one stored, so there is at least one.
      return Failed(result_, clean_.ColumnOf(tokens_[token_count_ - 1].begin));
    case NumberLine::Result::kTooManyNumbers:
      return Failed(result_, clean_.ColumnOf(unread_begin_));
    case NumberLine::Result::kNumbers:
      break;
  }
  NumberLine parsed;
  parsed.result = result_;
  // Every token has a value here, since the first one without ends the reading with an error.
  for (const NumberToken& token : tokens()) {
    parsed.columns[parsed.count] = clean_.ColumnOf(token.begin);
    parsed.values[parsed.count] = *token.value;
    ++parsed.count;
  }
  return parsed;
}

NumberLine ApplyGeneralRecordRule(std::string_view line) {
  return NumberReading(line).ToNumberLine();
}

NumberLine ApplyRecordRule(std::string_view line) {
  NumberLine parsed;  // one object, so that it is built where the caller wants it
  // The one-pass rule may have stored some numbers before it declines; the assignment replaces
  // them all.
  if (!ApplyCommonRecordRule(line, parsed)) {
    parsed = ApplyGeneralRecordRule(line);
  }
  return parsed;
}

}  // namespace chantab::description
