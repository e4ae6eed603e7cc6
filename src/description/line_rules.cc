#include "description/line_rules.h"

#include "description/integer.h"

namespace chantab::description {
namespace {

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

CleanLine::CleanLine(std::string_view line) : text_(line) {
  std::size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) {
    return;
  }
  comment_column_ = semicolon + 1;
  text_ = line.substr(0, semicolon);
  if (line.size() - semicolon > kCommentReach) {
    storage_.reserve(line.size() - kCommentReach);
    storage_.append(text_);
    storage_.append(line.substr(semicolon + kCommentReach));
    joined_ = true;
  }
}

std::size_t CleanLine::ColumnOf(std::size_t index) const {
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
  std::string_view value = clean_text.substr(equals + 1, kCommentReach);
  return KeyLine{Trim(clean_text.substr(0, equals)), Trim(value)};
}

bool IsNameKey(std::string_view key) {
  constexpr std::string_view kName = "NAME";
  if (key.size() != kName.size()) {
    return false;
  }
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
  return std::string(key_line->value);
}

NumberLine ApplyRecordRule(std::string_view line) {
  NumberLine parsed;
  CleanLine clean(line);
  std::string_view text = clean.text();
  std::size_t offset = LeadingBlanks(text);  // of `rest` within `text`
  std::string_view rest = TrimEnd(text.substr(offset));
  if (rest.empty() || rest.find('=') != std::string_view::npos) {
    return parsed;
  }

  while (parsed.count < NumberLine::kMaxNumbers && !rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view token = rest.substr(0, comma);
    std::size_t token_offset = offset;
    if (comma == std::string_view::npos) {
      rest = {};
    } else {
      rest.remove_prefix(comma + 1);
      offset += comma + 1;
    }
    std::size_t lead = LeadingBlanks(token);
    if (lead < token.size()) {
      token_offset += lead;
    }
    std::optional<std::int32_t> value = ConvertInteger(TrimEnd(token.substr(lead)));
    if (!value) {
      return Failed(NumberLine::Result::kConversionError, clean.ColumnOf(token_offset));
    }
    parsed.columns[parsed.count] = clean.ColumnOf(token_offset);
    parsed.values[parsed.count] = *value;
    ++parsed.count;
  }
  if (!rest.empty()) {
    return Failed(NumberLine::Result::kTooManyNumbers,
                  clean.ColumnOf(offset + LeadingBlanks(rest)));
  }
  parsed.result = NumberLine::Result::kNumbers;
  return parsed;
}

}  // namespace chantab::description
