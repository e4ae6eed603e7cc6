// Random description files for tests that hold a property over many of them.
#ifndef CHANTAB_TESTING_DESCRIPTION_GENERATOR_H_
#define CHANTAB_TESTING_DESCRIPTION_GENERATOR_H_

#include <random>
#include <string>

namespace chantab::testing {

// Descriptions of up to 15 lines: a NAME line now and then missing or too
// long, number lines of one to four values of every class in decimal and
// hexadecimal with blanks around them, blank, comment and key lines, and the
// faults that stop chantab. The same seed gives the same files.
class DescriptionGenerator {
 public:
  // `awkward` adds what trips a program that reads the file other than by
  // chantab's rules: comments that reach past 255 bytes, CRs without an LF,
  // zero bytes, lines of thousands of bytes, control bytes as blanks, bytes
  // that are no UTF-8, NAME values that chantab cuts, a byte-order mark, a
  // Ctrl-Z with text after it, a last line without a line end.
  explicit DescriptionGenerator(unsigned seed, bool awkward = false)
      : random_(seed), awkward_(awkward) {}

  std::string Next();

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  std::string Blanks();
  std::string NameLine();
  std::string Value();
  std::string Numbers();
  std::string Line();
  std::string AwkwardLine();

  std::mt19937 random_;
  bool awkward_;
};

}  // namespace chantab::testing

#endif  // CHANTAB_TESTING_DESCRIPTION_GENERATOR_H_
