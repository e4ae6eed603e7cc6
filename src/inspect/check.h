// The `check` command of chantab-inspect.
#ifndef CHANTAB_INSPECT_CHECK_H_
#define CHANTAB_INSPECT_CHECK_H_

#include <array>
#include <string_view>

#include "inspect/colour.h"
#include "inspect/command.h"

namespace chantab::inspect {

// The `check` command.
inline constexpr std::string_view kCheckHelp =
    "Usage: chantab-inspect check [--werror] [--plan NAME] [--color=WHEN] [--summary] FILE...\n"
    "Reads each description file (\"-\" for standard input, at most once) by\n"
    "chantab's own rules and reports every problem as FILE:LINE:COLUMN: error:\n"
    "... or warning: ..., then a summary line per file with the table name the\n"
    "compiler would take.\n"
    "\n"
    "Errors stop chantab: a missing or too long name, a token that is not an\n"
    "integer, more than four numbers on a line. Warnings mark lines that\n"
    "compile but rarely mean what they say, and values no cable network\n"
    "carries: a frequency in Hz or MHz, a symbol rate in S/s, a frequency\n"
    "outside the cable band (47 to 1218 MHz), a symbol rate above 7200 kS/s,\n"
    "two records on one frequency, channels whose bands (symbol rate x 1.15)\n"
    "overlap by more than 300 kHz, and with a channel plan, a frequency off\n"
    "its raster; without one, a channel off the raster that the line-up's own\n"
    "channels keep.\n"
    "Each problem's code and an example: man chantab-inspect, Check codes.\n"
    "\n"
    "      --plan NAME   check frequencies against the channel plan NAME where\n"
    "                    a file names none in a comment (\"; chantab-plan: NAME\"):\n"
    "                      de  Germany: D channels, 8 MHz 114-1210, S21-S41, K21-K69\n"
    "                      eu  Europe: 8 MHz raster 114-1210 MHz, S21-S41, K21-K69\n"
    "                      us  North America, Brazil: CEA-542 cable channels, 6 MHz\n"
    "      --werror      count warnings as errors\n"
    "      --summary     after each file's line, what the line-up holds: its\n"
    "                    name and records, the channels per constellation and\n"
    "                    per symbol rate, the bands, the raster most channels\n"
    "                    share (step and offset), the record indexes in runs\n"
    "                    and the gaps between them\n"
    "      --color=WHEN  auto (the default: only when standard output is a\n"
    "                    terminal and NO_COLOR is unset or empty), always or\n"
    "                    never; in colour each problem's line is quoted under\n"
    "                    it, coloured by what each number is, the problem's\n"
    "                    text marked\n"
    "\n"
    "Exit status: 0 no errors, 1 errors or an unreadable file, 2 a usage fault.\n";
// The names of the channel plans (analysis::ChannelPlans), for --plan.
inline constexpr std::array<std::string_view, 3> kPlanWords{"de", "eu", "us"};
inline constexpr std::array<OptionSpec, 4> kCheckOptions{{{"werror", 0, false},
                                                          {"plan", 0, true, false, kPlanWords},
                                                          kColourOption,
                                                          {"summary", 0, false}}};
int RunCheck(Invocation& call);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_CHECK_H_
