// Splitting a command line that the system hands over as one text.
#ifndef CHANTAB_PLATFORM_COMMAND_LINE_H_
#define CHANTAB_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace chantab::platform {

// Whether `byte` starts a double-byte character of the system's ANSI code page.
using LeadByteTest = bool (*)(unsigned char byte);

// The arguments of a command line handed over as one text, for systems that
// do not split it themselves. Blanks (bytes up to 32) separate words; pairs of
// double quotes in front of a word are skipped; a double quote opens a run,
// blanks included, that ends at the next one or at the end of the line, and
// both quotes vanish. A double-byte character is never taken apart. The first
// word, the program's name, is skipped, and empty words are dropped.
std::vector<std::string> SplitCommandLine(std::string_view line, LeadByteTest is_lead_byte);

}  // namespace chantab::platform

#endif  // CHANTAB_PLATFORM_COMMAND_LINE_H_
