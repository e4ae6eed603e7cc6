// The command line: the description file's name, then optionally anything,
// which switches the record listing on.
#ifndef CHANTAB_DRIVER_COMMAND_LINE_H_
#define CHANTAB_DRIVER_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace chantab {

// The arguments that count: an empty argument is none and is dropped.
std::vector<std::string> CountedArguments(std::vector<std::string> arguments);

}  // namespace chantab

#endif  // CHANTAB_DRIVER_COMMAND_LINE_H_
