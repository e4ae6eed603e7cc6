// chantab_unicode_tables DIRECTORY: writes tables.cc, made from the Unicode
// Character Database files in DIRECTORY, to standard output.
#include <exception>
#include <iostream>
#include <optional>

#include "unicode/generate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: chantab_unicode_tables DIRECTORY > src/unicode/tables.cc\n";
    return 2;
  }
  try {
    std::optional<chantab::unicode::DatabaseFiles> files = chantab::unicode::ReadDatabase(argv[1]);
    if (!files) {
      std::cerr << "chantab_unicode_tables: cannot read the database files in " << argv[1] << "\n";
      return 1;
    }
    std::cout << chantab::unicode::TablesSource(*files);
    return std::cout.flush() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "chantab_unicode_tables: " << e.what() << "\n";
    return 1;
  }
}
