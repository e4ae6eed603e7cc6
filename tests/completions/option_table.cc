// Prints chantab-inspect's command table, for the completions' test: a line
// per option a user types, "COMMAND NAME LETTER VALUE WORD...", with "-" for
// no letter and VALUE "value" or "flag".
#include <iostream>

#include "programs/inspect_program.h"

int main() {
  for (const chantab::inspect::Command& command : chantab::programs::InspectCommands()) {
    for (const chantab::inspect::OptionSpec& option : command.options) {
      if (option.help_only) {
        continue;
      }
      std::cout << command.name << ' ' << option.name << ' '
                << (option.letter != 0 ? option.letter : '-') << ' '
                << (option.takes_value ? "value" : "flag");
      for (std::string_view word : option.words) {
        std::cout << ' ' << word;
      }
      std::cout << '\n';
    }
  }
  return std::cout.good() ? 0 : 1;
}
