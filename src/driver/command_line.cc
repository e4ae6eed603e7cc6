#include "driver/command_line.h"

#include <algorithm>

namespace chantab {

std::vector<std::string> CountedArguments(std::vector<std::string> arguments) {
  std::erase_if(arguments, [](const std::string& argument) { return argument.empty(); });
  return arguments;
}

}  // namespace chantab
