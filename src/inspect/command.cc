#include "inspect/command.h"

#include <algorithm>

namespace chantab::inspect {

const std::string& Invocation::Value(std::string_view option) const {
  static const std::string none;
  auto found = options.find(option);
  return found != options.end() ? found->second : none;
}

std::string_view Synopsis(const Command& command) {
  std::string_view usage = command.help.substr(0, command.help.find('\n'));
  const std::size_t name = usage.find(command.name);
  usage.remove_prefix(name == std::string_view::npos ? usage.size() : name + command.name.size());
  while (!usage.empty() && usage.front() == ' ') {
    usage.remove_prefix(1);
  }
  return usage;
}

std::optional<int> DescriptionOperandsFault(std::string_view command, const Invocation& call) {
  if (call.operands.empty()) {
    return UsageFault(command, "no description file given", call.err);
  }
  if (std::count(call.operands.begin(), call.operands.end(), "-") > 1) {
    return UsageFault(command, "standard input (\"-\") can be given only once", call.err);
  }
  return std::nullopt;
}

int UsageFault(std::string_view command, std::string_view text, std::ostream& err) {
  err << kProgram << ": ";
  if (!command.empty()) {
    err << command << ": ";
  }
  err << text << "\nTry '" << kProgram;
  if (!command.empty()) {
    err << ' ' << command;
  }
  err << " --help'.\n";
  return kExitUsage;
}

void Complain(std::ostream& err, std::string_view subject, std::string_view text) {
  err << kProgram << ": " << subject << ": " << text << "\n";
}

void Warn(std::ostream& err, std::string_view subject, std::string_view text) {
  err << kProgram << ": " << subject << ": warning: " << text << "\n";
}

}  // namespace chantab::inspect
