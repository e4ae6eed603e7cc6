#include "platform/command_line.h"

#include <utility>

namespace chantab::platform {

std::vector<std::string> SplitCommandLine(std::string_view line, LeadByteTest is_lead_byte) {
  auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::vector<std::string> arguments;
  std::size_t i = 0;
  for (bool program_name = true;; program_name = false) {
    while (i < line.size()) {
      if (is_blank(line[i])) {
        ++i;
      } else if (line.substr(i, 2) == "\"\"") {
        i += 2;
      } else {
        break;
      }
    }
    if (i == line.size()) {
      return arguments;
    }
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      if (is_lead_byte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
        word.append(line.substr(i, 2));
        i += 2;
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        word += line[i++];
      }
    }
    if (!program_name && !word.empty()) {
      arguments.push_back(std::move(word));
    }
  }
}

}  // namespace chantab::platform
