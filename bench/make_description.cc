// Writes a description file of the kind people keep: a NAME line, comments,
// blank lines and the given number of number lines, mixing frequencies,
// symbol rates, constellations and record indexes, some in hexadecimal, some
// with trailing comments or commas. The same arguments give the same bytes.
//
//   make_description NUMBER_LINES > FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kConstellations[] = {16, 32, 64, 128, 256};
constexpr int kSymbolRates[] = {6875, 6900, 6111, 5000, 3450};

std::string Hex(std::uint32_t value, const char* prefix) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%X", prefix, value);
  return text;
}

class Generator {
 public:
  std::string NumberLine() {
    std::uint32_t frequency = 114000 + 8000 * Pick(100);
    std::string symbol_rate = std::to_string(kSymbolRates[Pick(5)]);
    std::string constellation = std::to_string(kConstellations[Pick(5)]);
    switch (Pick(10)) {
      case 0:
        return Hex(frequency, "$") + ", " + symbol_rate + ", " + constellation;
      case 1:
        return "  " + std::to_string(frequency) + ",\t" + symbol_rate + " ; " + Comment();
      case 2:
        return std::to_string(frequency);
      case 3:
        return std::to_string(Pick(900)) + ", " + std::to_string(frequency) + ", " + symbol_rate +
               ", " + constellation;
      case 4:
        return Hex(frequency, "0x") + "," + constellation + ",";
      default:
        return std::to_string(frequency) + ", " + symbol_rate + ", " + constellation;
    }
  }

  // Lines between the number lines: mostly none, now and then a comment or a blank.
  std::string Filler() {
    switch (Pick(20)) {
      case 0:
        return "\n";
      case 1:
        return "; " + Comment() + "\n";
      default:
        return "";
    }
  }

 private:
  std::uint32_t Pick(std::uint32_t count) {
    return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(engine_);
  }
  std::string Comment() { return "channel group " + std::to_string(Pick(50)); }

  std::mt19937 engine_{20261216};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_description NUMBER_LINES > FILE\n", stderr);
    return 2;
  }
  const long lines = std::atol(argv[1]);
  Generator generator;
  std::string text =
      "; Channel line-up of the benchmark\r\nNAME = Bench line-up ; shown on screen\r\n\r\n";
  for (long i = 0; i < lines; ++i) {
    text += generator.Filler();
    text += generator.NumberLine();
    text += i % 2 == 0 ? "\r\n" : "\n";  // both line ends, as edited files have
    if (text.size() >= 1 << 16) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      text.clear();
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
