#include "testing/description_generator.h"

#include <cstdint>

namespace chantab::testing {

std::string DescriptionGenerator::Next() {
  std::string text;
  if (awkward_ && Chance(10)) {
    text += "\xEF\xBB\xBF";
  }
  int lines = Pick(0, 14);
  int name_at = Pick(-1, lines);  // -1: no NAME line at all
  for (int i = 0; i <= lines; ++i) {
    if (i == name_at) {
      text += NameLine();
    }
    std::string line = Line();
    text += line + (Chance(10) ? "\r\n" : "\n");
  }
  if (!awkward_) {
    return text;
  }
  if (Chance(20)) {
    text.pop_back();  // the last line without its LF, or with a CR alone
  }
  if (Chance(15)) {
    // Anywhere: at a line's start, inside it, at the end.
    std::string tail = "\x1a";
    tail += Chance(50) ? "NAME = After\n474000, 6900\r\n" : " \xFF\x1a; x\n";
    text.insert(static_cast<std::size_t>(Pick(0, static_cast<int>(text.size()))), tail);
  }
  return text;
}

std::string DescriptionGenerator::Blanks() {
  return std::string(static_cast<std::size_t>(Pick(0, 2)), Chance(50) ? ' ' : '\t');
}

std::string DescriptionGenerator::NameLine() {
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

std::string DescriptionGenerator::Value() {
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

std::string DescriptionGenerator::Numbers() {
  std::string line = Value();
  for (int n = Pick(1, 4); n > 1; --n) {
    line += ',';
    line += Value();
  }
  return line + (Chance(10) ? "," : "");
}

std::string DescriptionGenerator::Line() {
  if (awkward_ && Chance(40)) {
    return AwkwardLine();
  }
  switch (Pick(0, 9)) {
    case 0:
      return Blanks();
    case 1:
      return "; a comment, 1, 2";
    case 2:
      return "KEY = 474000";
    case 3:
      return Chance(50) ? "1,2,3,4,5" : "474000, 12a";  // faults that stop chantab
    default:
      return Numbers();
  }
}

std::string DescriptionGenerator::AwkwardLine() {
  auto at = [&](const std::string& line) {
    return static_cast<std::size_t>(Pick(0, static_cast<int>(line.size())));
  };
  switch (Pick(0, 11)) {
    case 0: {  // a comment whose reach ends near what follows it
      std::string line = Chance(50) ? "" : Numbers();
      line += Blanks() + ";" + std::string(static_cast<std::size_t>(Pick(248, 260)), 'c');
      return line + (Chance(50) ? ", 474000" : "113000") + (Chance(30) ? " \t" : "");
    }
    case 1:  // comment text that is no UTF-8, or UTF-8, with blanks at its end
      return Numbers() + Blanks() + (Chance(50) ? "; caf\xE9 =x" : "; K\xC3\xB6ln, 1") +
             (Chance(50) ? " \t " : "");
    case 2: {
      std::string line = Numbers();
      return line.insert(at(line), 1, '\r');
    }
    case 3: {
      std::string line = Chance(50) ? Numbers() : "; note";
      return line.insert(at(line), 1, '\0');
    }
    case 4:
      return std::string(static_cast<std::size_t>(Pick(3000, 6000)), Chance(50) ? ' ' : '\t') +
             Numbers();
    case 5:  // leading zeros: a token longer than any column
      return std::string(static_cast<std::size_t>(Pick(5, 300)), '0') + "474000," + Numbers();
    case 6:  // the first 255 bytes of the value are blanks: an empty candidate
      return "NAME =" + std::string(static_cast<std::size_t>(Pick(250, 260)), ' ') + "Late";
    case 7:  // inner blanks of a name, the value near the 255-byte cut
      return Chance(50) ? "nAmE\t=\tA \t B\x0b\t; c"
                        : "NAME = " + std::string(60, 'n') + std::string(190, ' ') + "; comment";
    case 8:  // control bytes that chantab reads as blanks
      return "\x0c" + Value() +
             "\x0b , \x1f"
             "6900";
    case 9:
      return Blanks() + "; indented" + Blanks();
    case 10:
      return Numbers() + " ; a=b";
    default:
      return Chance(50) ? " = x" : "NAME =" + Blanks();
  }
}

}  // namespace chantab::testing
