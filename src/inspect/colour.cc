#include "inspect/colour.h"

#include <string>

#include "analysis/text.h"

namespace chantab::inspect {

std::optional<bool> WantsColour(Invocation& call, std::string_view command) {
  const std::string& when = call.Has(kColourOption.name) ? call.Value(kColourOption.name) : "auto";
  if (when == "always") {
    return true;
  }
  if (when == "never") {
    return false;
  }
  if (when != "auto") {
    UsageFault(command,
               "--color takes auto, always or never, not '" + analysis::Printable(when) + "'",
               call.err);
    return std::nullopt;
  }
  // NO_COLOR set to anything but the empty string turns colour off (no-color.org);
  // --color=always, given on purpose, wins over it.
  std::optional<std::string> no_colour = call.host.Environment("NO_COLOR");
  return call.host.Output().IsTerminal() && (!no_colour || no_colour->empty());
}

}  // namespace chantab::inspect
