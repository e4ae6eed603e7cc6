// The record-pass line rule against a second, plain reading of it: comment
// removal that keeps each byte's column, trimming, the "=" test, then at most
// four comma-separated tokens. Verdict, values and columns must all agree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_rules.h"
#include "reference_integer.h"

namespace {

using chantab::description::NumberLine;
using Result = NumberLine::Result;

bool Blank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

NumberLine ReferenceRule(std::string_view line) {
  std::string text;
  std::vector<std::size_t> column;  // of each byte of `text`, in the line as read
  std::size_t semicolon = line.find(';');
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (semicolon != std::string_view::npos && i >= semicolon && i - semicolon < 255) {
      continue;
    }
    text += line[i];
    column.push_back(i + 1);
  }

  NumberLine expected;
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && Blank(text[first])) {
    ++first;
  }
  while (last > first && Blank(text[last - 1])) {
    --last;
  }
  if (first == last || text.substr(first, last - first).find('=') != std::string::npos) {
    return expected;  // ignored
  }

  std::size_t position = first;
  while (expected.count < 4 && position < last) {
    std::size_t comma = text.find(',', position);
    std::size_t end = comma < last ? comma : last;
    std::size_t start = position;
    position = comma < last ? comma + 1 : last;
    std::size_t token_start = start;
    while (token_start < end && Blank(text[token_start])) {
      ++token_start;
    }
    std::size_t token_end = end;
    while (token_end > token_start && Blank(text[token_end - 1])) {
      --token_end;
    }
    std::size_t token_column = column[token_start < end ? token_start : start];
    std::optional<std::int32_t> value = chantab::fuzz::ReferenceInteger(
        std::string_view(text).substr(token_start, token_end - token_start));
    if (!value) {
      expected.result = Result::kConversionError;
      expected.failure_column = token_column;
      return expected;
    }
    expected.values[expected.count] = *value;
    expected.columns[expected.count] = token_column;
    ++expected.count;
  }
  if (position < last) {
    while (Blank(text[position])) {
      ++position;
    }
    expected.result = Result::kTooManyNumbers;
    expected.failure_column = column[position];
    return expected;
  }
  expected.result = Result::kNumbers;
  return expected;
}

bool Same(const NumberLine& a, const NumberLine& b) {
  if (a.result != b.result) {
    return false;
  }
  switch (a.result) {
    case Result::kIgnored:
      return true;
    case Result::kConversionError:
    case Result::kTooManyNumbers:
      return a.failure_column == b.failure_column;
    case Result::kNumbers:
      break;
  }
  if (a.count != b.count) {
    return false;
  }
  for (std::size_t i = 0; i < a.count; ++i) {
    if (a.values[i] != b.values[i] || a.columns[i] != b.columns[i]) {
      return false;
    }
  }
  return true;
}

void Print(const char* label, const NumberLine& line) {
  std::fprintf(stderr, "%s: result %d, failure column %zu, numbers", label,
               static_cast<int>(line.result), line.failure_column);
  for (std::size_t i = 0; i < line.count; ++i) {
    std::fprintf(stderr, " %d@%zu", line.values[i], line.columns[i]);
  }
  std::fputc('\n', stderr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  NumberLine actual = chantab::description::ApplyRecordRule(line);
  NumberLine expected = ReferenceRule(line);
  if (!Same(actual, expected)) {
    Print("actual", actual);
    Print("expected", expected);
    std::abort();
  }
  return 0;
}
