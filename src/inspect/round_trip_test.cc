// Generated description files against the real compiler: check finds an
// error, and explain one stop, exactly when chantab stops, and what dump
// writes for a table that chantab made compiles back to the identical bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "inspect/check.h"
#include "inspect/compile.h"
#include "inspect/dump.h"
#include "inspect/explain.h"
#include "inspect/files.h"
#include "inspect/text.h"
#include "table/decoder.h"
#include "table/format.h"

namespace chantab::inspect {
namespace {

class DescriptionGenerator {
 public:
  explicit DescriptionGenerator(unsigned seed) : random_(seed) {}

  std::string Next() {
    std::string text;
    int lines = Pick(0, 14);
    int name_at = Pick(-1, lines);  // -1: no NAME line at all
    for (int i = 0; i <= lines; ++i) {
      if (i == name_at) {
        text += NameLine();
      }
      text += Line() + (Chance(10) ? "\r\n" : "\n");
    }
    return text;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  std::string Blanks() {
    return std::string(static_cast<std::size_t>(Pick(0, 2)), Chance(50) ? ' ' : '\t');
  }

  std::string NameLine() {
    std::string name;
    int length = Chance(5) ? 65 : Pick(1, 64);
    for (int i = 0; i < length; ++i) {
      char c;
      do {
        c = static_cast<char>(Pick(0, 255));
      } while (c == ';' || c == '\n' || c == '\r' || c == '\x1a');
      name += c;
    }
    // A NAME line trims its value: keep visible bytes at both ends.
    name.front() = 'A';
    name.back() = 'z';
    return std::string(Chance(50) ? "NAME" : "name") + Blanks() + "=" + Blanks() + name +
           (Chance(20) ? " ; comment" : "") + "\n";
  }

  std::string Value() {
    std::int64_t value = 0;
    switch (Pick(0, 5)) {
      case 0:
        value = Pick(50000, 900000);
        break;
      case 1:
        value = Pick(1000, 49999);
        break;
      case 2:
        value = std::int64_t{1} << Pick(2, 8);  // 4 to 256, sizes among them
        break;
      case 3:
        value = Pick(-3, 999);
        break;
      case 4:
        value = Chance(50) ? 2147483647 : -2147483647 - 1;
        break;
      default:
        value = Pick(0, 1) == 0 ? 15 : 257;
        break;
    }
    std::string token;
    if (value >= 0 && Chance(25)) {
      static constexpr char kDigits[] = "0123456789abcdef";
      std::string digits;
      for (std::int64_t rest = value; rest > 0 || digits.empty(); rest /= 16) {
        digits.insert(digits.begin(), kDigits[rest % 16]);
      }
      token = (Chance(50) ? "$" : "0x") + digits;
    } else {
      token = value >= 0 && Chance(10) ? "+" : "";
      token += std::to_string(value);
    }
    return Blanks() + token + Blanks();
  }

  std::string Line() {
    switch (Pick(0, 9)) {
      case 0:
        return Blanks();
      case 1:
        return "; a comment, 1, 2";
      case 2:
        return "KEY = 474000";
      case 3:
        return Chance(50) ? "1,2,3,4,5" : "474000, 12a";  // faults that stop chantab
      default: {
        std::string line = Value();
        for (int n = Pick(1, 4); n > 1; --n) {
          line += ',';
          line += Value();
        }
        return line + (Chance(10) ? "," : "");
      }
    }
  }

  std::mt19937 random_;
};

TEST(RoundTripTest, CheckAgreesWithTheCompilerAndDumpCompilesBack) {
  DescriptionGenerator generator(20261216);
  int compiled = 0;
  for (int n = 0; n < 1000; ++n) {
    std::string description = generator.Next();
    SCOPED_TRACE(Printable(description));
    Compiled first = CompileInMemory(description);
    CheckResult check = CheckDescription(description);
    bool has_error =
        std::any_of(check.diagnostics.begin(), check.diagnostics.end(),
                    [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::kError; });
    ASSERT_EQ(has_error, first.status != 0);
    ASSERT_EQ(check.stop.has_value(), first.status != 0);
    std::vector<ExplainedLine> explained = ExplainDescription(description);
    ASSERT_EQ(std::count_if(explained.begin(), explained.end(),
                            [](const ExplainedLine& line) {
                              return line.kind == ExplainedLine::Kind::kStop;
                            }),
              first.status != 0 ? 1 : 0);
    std::size_t written =
        first.table ? (first.table->size() - table::kHeaderSize) / table::kRecordSize : 0;
    ASSERT_EQ(check.records, written);
    if (first.status != 0) {
      continue;
    }
    ++compiled;
    table::DecodedTable table = table::DecodeTable(*first.table);
    ASSERT_TRUE(InexpressibleParts(table).empty());
    Compiled second = CompileInMemory(DescribeTable(table, "Tavro.dat"));
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(second.table, first.table);
  }
  EXPECT_GT(compiled, 250);  // the generator must not drift into faults only
}

}  // namespace
}  // namespace chantab::inspect
