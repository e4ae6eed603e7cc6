// Whether a command colours its output: --color, a terminal, NO_COLOR.
#ifndef CHANTAB_INSPECT_COLOUR_H_
#define CHANTAB_INSPECT_COLOUR_H_

#include <array>
#include <optional>
#include <string_view>

#include "inspect/command.h"

namespace chantab::inspect {

// --color=WHEN: auto (the default), always or never.
inline constexpr std::array<std::string_view, 3> kColourWords{"auto", "always", "never"};
inline constexpr OptionSpec kColourOption{"color", 0, true, false, kColourWords};
// Whether `call` colours its output: --color's word, or for auto a terminal
// without NO_COLOR (set to anything but the empty string). nullopt after a
// usage fault for another word, said on call.err.
std::optional<bool> WantsColour(Invocation& call, std::string_view command);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_COLOUR_H_
