// The per-line work of the record pass: the integer conversion and the
// record-pass line rule, on the token and line shapes that description files hold.
#include <benchmark/benchmark.h>

#include <string_view>

#include "description/integer.h"
#include "description/line_rules.h"

namespace {

using chantab::description::ApplyRecordRule;
using chantab::description::ConvertInteger;

constexpr std::string_view kTokens[] = {
    "474000",       // a frequency
    "6900",         // a symbol rate
    "256",          // a constellation size
    "$73F80",       // a frequency in hexadecimal
    "0x7A120",      //
    "-2147483648",  // the longest decimal
    "12a",          // rejected
};

void ConvertIntegerBenchmark(benchmark::State& state) {
  std::string_view token = kTokens[state.range(0)];
  state.SetLabel(std::string(token));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvertInteger(token));
  }
}
BENCHMARK(ConvertIntegerBenchmark)->DenseRange(0, std::size(kTokens) - 1);

constexpr std::string_view kLines[] = {
    "474000, 6900, 256",     "  482000,\t6875 ; channel group 12",
    "12, 498000, 6900, 256", "$73F80, 6875, 64,",
    "; a comment line",      "",
    "NAME = Bench line-up",
};

void ApplyRecordRuleBenchmark(benchmark::State& state) {
  std::string_view line = kLines[state.range(0)];
  state.SetLabel(std::string(line));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ApplyRecordRule(line));
  }
}
BENCHMARK(ApplyRecordRuleBenchmark)->DenseRange(0, std::size(kLines) - 1);

// A number line padded with blanks to a few thousand characters.
void ApplyRecordRulePaddedBenchmark(benchmark::State& state) {
  std::string line = std::string(2000, ' ') + "474000 ," + std::string(2000, '\t') + "6900";
  for (auto _ : state) {
    benchmark::DoNotOptimize(ApplyRecordRule(line));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(ApplyRecordRulePaddedBenchmark);

}  // namespace
