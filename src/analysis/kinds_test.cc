/*
 * Checks how the bytes of a description are divided into kinds, first on short files with
 * hand-written answers, then on generated ones. Mask turns the ranges of DescriptionKinds into a
 * string as long as the file, so that an expected reading can be set beside its bytes. The random
 * test holds the same ranges against ExplainDescription and CheckDescription on the same bytes. It
 * walks the lines in file order, because each record starts from the one before it.
 */
#include "analysis/kinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/check.h"
#include "description/classify.h"
#include "description/integer.h"

namespace chantab::analysis {
namespace {

// One letter per byte of the file: "." blank, "," separator, "K" the NAME
// key, "N" the name, "F" "S" "C" "I" the numbers (lower case where the line
// is never applied), ";" comment, "-" ignored, "X" bad, "Z" outside.
std::string Mask(std::string_view bytes) {
  // A byte that no range covers keeps its "?", which no expected mask contains, so a gap fails the
  // comparison as an overlap does.
  std::string mask(bytes.size(), '?');
  for (const KindRange& range : DescriptionKinds(bytes)) {
    char letter = '?';
    switch (range.kind) {
      case TextKind::kBlank:
        letter = '.';
        break;
      case TextKind::kSeparator:
        letter = ',';
        break;
      case TextKind::kKey:
        letter = 'K';
        break;
      case TextKind::kName:
        letter = 'N';
        break;
      case TextKind::kFrequency:
        letter = range.not_applied ? 'f' : 'F';
        break;
      case TextKind::kSymbolRate:
        letter = range.not_applied ? 's' : 'S';
        break;
      case TextKind::kConstellation:
        letter = range.not_applied ? 'c' : 'C';
        break;
      case TextKind::kRecordIndex:
        letter = range.not_applied ? 'i' : 'I';
        break;
      case TextKind::kComment:
        letter = ';';
        break;
      case TextKind::kIgnored:
        letter = '-';
        break;
      case TextKind::kBad:
        letter = 'X';
        break;
      case TextKind::kOutside:
        letter = 'Z';
        break;
    }
    // The second bound keeps a range that runs past the end of the file from writing outside the
    // mask.
    for (std::size_t i = range.begin; i < range.end && i < mask.size(); ++i) {
      mask[i] = mask[i] == '?' ? letter : '!';  // "!": two ranges over one byte
    }
  }
  return mask;
}

TEST(KindsTest, EachByteHasTheKindChantabReadsItAs) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string mask;
  };
  // All 65 bytes are expected as "X", not just those over the limit.
  const std::string long_name(65, 'n');
  // The Ctrl-Z literal is broken in two because "\x1a2" would be read as a single hexadecimal
  // escape. In the stop case, "12a" ends the reading: 498000 before it on the line is marked in
  // lower case, and the 64 after it is ignored.
  const Case cases[] = {
      {"name_and_numbers", "NAME = Riverside ; x\n113000, 6900, 64\n",
       "KKKK.,.NNNNNNNNN.;;;.FFFFFF,.SSSS,.CC."},
      {"other_keys_and_a_second_name_are_ignored", "NAME = A\nFREQ = 5\nname = B\n= x\n",
       "KKKK.,.N.--------.--------.---."},
      {"the_stop_its_token_and_what_follows", "NAME = A\n498000, 12a, 64\n506000\n1,2,3,4,5\n",
       "KKKK.,.N.ffffff,.XXX,.--.ffffff.i,i,i,i,X."},
      {"an_empty_number_is_the_comma_where_it_should_stand", "NAME = A\n1,,2\n", "KKKK.,.N.i,X-."},
      {"a_ctrl_z_ends_the_file",
       "NAME = A\n1\x1a"
       "2\n",
       "KKKK.,.N.IZZZ"},
      {"a_cr_chantab_drops_splits_the_token", "NAME = A\r\n11\r3000\n", "KKKK.,.N..FF.FFFF."},
      {"text_beyond_the_comment_reach_joins_the_number",
       "NAME = A\n1;" + std::string(254, 'x') + "2\n", "KKKK.,.N.I" + std::string(255, ';') + "I."},
      {"a_name_too_long_is_bad_as_written", "NAME = " + long_name + "\n",
       "KKKK.,." + std::string(65, 'X') + "."},
      {"no_name_stops_before_the_first_record", "113000\n", "ffffff."},
      {"the_name_pass_reads_255_bytes_of_the_value", "NAME = A" + std::string(300, ' ') + "B\n",
       "KKKK.,.N" + std::string(300, '.') + "-."},
      {"numbers_before_the_name_are_records", "474000\nNAME = A\n", "FFFFFF.KKKK.,.N."},
      {"a_comment_line_and_blank_lines", "; c\n\n \t\n", ";;;....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Mask(c.bytes), c.mask);
  }
}

TEST(KindsTest, MarksHexadecimalNumbersAndValuesTheRecordCarriedAlready) {
  // The first record starts from symbol rate 6875, 64-QAM and index 0; the
  // second line's index counts on to 1.
  const std::string bytes = "NAME = A\n$C350, 6875, 64, 0\n50000, 1, x1B58, 6900\n";
  struct Number {
    std::string text;
    bool hexadecimal, repeats;
  };
  std::vector<Number> numbers;
  for (const KindRange& range : DescriptionKinds(bytes)) {
    if (IsNumber(range.kind)) {
      numbers.push_back({bytes.substr(range.begin, range.end - range.begin), range.hexadecimal,
                         range.repeats_carried});
    }
  }
  // $C350 is 50000, so the decimal 50000 on the second line repeats it although the two are
  // written differently. x1B58 is 7000, which differs from the 6875 carried.
  const Number expected[] = {
      {"$C350", true, false}, {"6875", false, true}, {"64", false, true},    {"0", false, true},
      {"50000", false, true}, {"1", false, true},    {"x1B58", true, false}, {"6900", false, false},
  };
  // Fatal, since the loop below indexes `expected` by the positions of `numbers`.
  ASSERT_EQ(numbers.size(), std::size(expected));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(numbers[i].text, expected[i].text);
    EXPECT_EQ(numbers[i].hexadecimal, expected[i].hexadecimal);
    EXPECT_EQ(numbers[i].repeats, expected[i].repeats);
  }
}

// A small reproducible generator, so that a failing file can be replayed.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  std::size_t Below(std::size_t n) {
    // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same sequence on every platform.
    state_ = state_ * 1664525u + 1013904223u;
    // Scales the state to 0 up to n - 1 by its high bits, the less regular ones in such a
    // generator: a state of 2^31 with n = 40 gives 20. The product needs 64 bits, and n must not
    // exceed 2^32.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
  }

 private:
  std::uint32_t state_;
};

std::string RandomDescription(Random& random) {
  // Pieces are joined with nothing between them, so "64" and "65" can become the token 6465. "\n"
  // is listed three times to make line ends more frequent. The NUL needs an explicit length, as a
  // plain "\0" literal would make an empty string.
  static const std::string kPieces[] = {
      "NAME = Net", "name=Other",
      "FREQ = 1",   "NAME =",
      "474000",     "6900",
      "64",         "65",
      "-5",         "$C350",
      "0x1F",       "x1B58",
      "12a",        ",",
      ", ",         " ",
      "\t",         "\r",
      "\n",         "\n",
      "\n",         "\r\n",
      ";c",         "\x1a",
      "=",          "+7",
      "2147483648", std::string(1, '\0'),
      "\xC3\xA9",   ";" + std::string(260, 'c'),
  };
  std::string text;
  // From 0 to 39 pieces, so the empty file is among the cases.
  const std::size_t count = random.Below(40);
  for (std::size_t i = 0; i < count; ++i) {
    text += kPieces[random.Below(std::size(kPieces))];
  }
  return text;
}

// Every line's pieces against explain's facts and check's errors, on random
// descriptions: the numbers of each record line, converted and applied to
// the record before, give the record explain gives; the name is explain's;
// each error of a token starts a bad piece; nothing after the Ctrl-Z is read.
TEST(KindsTest, AgreeWithExplainAndCheckOnRandomDescriptions) {
  // The seed is fixed, so each run sees the same files; adding or reordering pieces changes them.
  Random random(2025);
  for (int file = 0; file < 3000; ++file) {
    const std::string bytes = RandomDescription(random);
    SCOPED_TRACE(testing::PrintToString(bytes));
    const std::vector<KindRange> ranges = DescriptionKinds(bytes);
    // Each range must begin where the last one ended and hold at least one byte, and the final end
    // must be the file size: together this proves that every byte is covered exactly once.
    std::size_t covered = 0;
    for (const KindRange& range : ranges) {
      ASSERT_EQ(range.begin, covered);
      ASSERT_LT(range.begin, range.end);
      covered = range.end;
    }
    ASSERT_EQ(covered, bytes.size());

    // starts[n - 1] is the offset of line n. A file that ends in "\n" gets one more start, equal
    // to its size.
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        starts.push_back(i + 1);
      }
    }
    auto kind_at = [&](std::size_t offset) {
      for (const KindRange& range : ranges) {
        if (offset >= range.begin && offset < range.end) {
          return range;
        }
      }
      // The default kind is kBlank, so an offset outside every range fails the kBad check below.
      return KindRange{};
    };
    // The ranges of line `number`, and their text.
    auto line_ranges = [&](std::uint64_t number) {
      std::vector<KindRange> on_line;
      std::size_t start = starts[number - 1];
      std::size_t end = number < starts.size() ? starts[number] : bytes.size();
      for (const KindRange& range : ranges) {
        // A range belongs to the line it begins on, even if it runs over later line ends, as the
        // one from a Ctrl-Z can.
        if (range.begin >= start && range.begin < end) {
          on_line.push_back(range);
        }
      }
      return on_line;
    };

    table::ChannelRecord carried;
    for (const ExplainedLine& line : ExplainDescription(bytes)) {
      if (line.kind == ExplainedLine::Kind::kOutside) {
        continue;
      }
      std::vector<std::string> tokens(1);
      std::string name;
      for (const KindRange& range : line_ranges(line.number)) {
        std::string text = bytes.substr(range.begin, range.end - range.begin);
        if (IsNumber(range.kind)) {
          EXPECT_EQ(range.not_applied, line.kind != ExplainedLine::Kind::kRecord);
          // One number may come in several ranges, split by a dropped CR or a comment: "11\r3000"
          // gives "11" and "3000", joined here to 113000. Only a separator starts the next token.
          tokens.back() += text;
        } else if (range.kind == TextKind::kSeparator && !tokens.back().empty()) {
          tokens.emplace_back();
        } else if (range.kind == TextKind::kName) {
          name += text;
        }
      }
      // Drops the empty token left by a line without numbers or by a comma after the last one.
      if (tokens.back().empty()) {
        tokens.pop_back();
      }
      if (line.kind == ExplainedLine::Kind::kName) {
        EXPECT_EQ(name, line.what) << "line " << line.number;
      } else {
        EXPECT_EQ(name, "") << "line " << line.number;
      }
      if (line.kind == ExplainedLine::Kind::kRecord) {
        table::ChannelRecord record = carried;
        for (const std::string& token : tokens) {
          std::optional<std::int32_t> value = description::ConvertInteger(token);
          ASSERT_TRUE(value) << token;
          description::ApplyValue(*value, record);
        }
        EXPECT_EQ(record, line.record) << "line " << line.number;
        // Goes on from explain's record rather than the one computed here, so that one mismatch
        // does not spread to later lines. Lines that are not records leave `carried` as it is.
        carried = line.record;
        carried.index = table::NextIndex(carried.index);
      } else if (line.kind == ExplainedLine::Kind::kIgnored) {
        EXPECT_THAT(tokens, testing::IsEmpty()) << "line " << line.number;
      }
    }
    for (const Diagnostic& diagnostic : CheckDescription(bytes).diagnostics) {
      if (diagnostic.code == "not-an-integer" || diagnostic.code == "too-many-numbers" ||
          diagnostic.code == "name-too-long") {
        std::size_t offset = starts[diagnostic.line - 1] + diagnostic.column - 1;
        EXPECT_EQ(kind_at(offset).kind, TextKind::kBad) << diagnostic.text;
        // The piece must also start at the token, not merely contain its first byte.
        EXPECT_EQ(kind_at(offset).begin, offset) << diagnostic.text;
      }
    }
    // The first Ctrl-Z counts wherever it stands, even inside a comment, and one range must run
    // from it to the end of the file.
    if (std::size_t ctrl_z = bytes.find('\x1a'); ctrl_z != std::string::npos) {
      EXPECT_EQ(ranges.back().kind, TextKind::kOutside);
      EXPECT_EQ(ranges.back().begin, ctrl_z);
    }
  }
}

}  // namespace
}  // namespace chantab::analysis
