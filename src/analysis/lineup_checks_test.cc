// check's cable warnings on the real line-ups of Debian's dtv-scan-tables
// (every DVB-C file, both formats, imported): no warning but the true ones,
// and the slips that maintainers make, injected into random lines, caught
// with the right code and, where check offers a fix, undone by it to the
// same Tavro.dat bytes. Skipped (77) without the package, failed under CI.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cable.h"
#include "analysis/check.h"
#include "analysis/import.h"
#include "analysis/raster.h"
#include "analysis/real_lineups.h"
#include "driver/compile_in_memory.h"

namespace chantab::analysis {
namespace {
constexpr std::array<std::string_view, 2> kDirectories{"/usr/share/dvb/dvb-c",
                                                       "/usr/share/dvb/dvb-legacy/dvb-c"};

}  // namespace

const std::vector<RealLineup>& RealLineups() {
  static const std::vector<RealLineup> lineups = [] {
    std::vector<RealLineup> all;
    for (std::string_view directory : kDirectories) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ScanTable scan = ReadScanTable(file.string(), bytes);
        std::string name = TableNameFor(scan).name;
        all.push_back({file.filename().string(), file.string(), DescribeScans(name, {scan}).text});
      }
    }
    return all;
  }();
  return lineups;
}

namespace {

using Lineup = RealLineup;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos;
       start = end + 1, end = text.find('\n', start)) {
    lines.emplace_back(text.substr(start, end - start));
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    text += k + 1 < lines.size() ? "\n" : "";
  }
  return text;
}

// The numbers of an imported channel line: kHz, kS/s, size[, index].
std::vector<std::string> Numbers(const std::string& line) {
  std::vector<std::string> numbers;
  std::stringstream in(line);
  for (std::string number; std::getline(in, number, ',');) {
    numbers.push_back(number.substr(number.find_first_not_of(' ')));
  }
  return numbers;
}

std::string WithNumbers(const std::vector<std::string>& numbers) {
  std::string line;
  for (const std::string& number : numbers) {
    line += (line.empty() ? "" : ", ") + number;
  }
  return line;
}

bool IsChannelLine(const std::string& line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// Every warning is one of these: true findings of the scan tables.
struct Finding {
  const char* lineup;
  std::uint64_t line;
  std::string_view code;
  const char* why;
};
const Finding kTrueFindings[] = {
    {"at-Liwest", 29, "repeated-frequency",
     "586 MHz is listed at 64-QAM and again at 256-QAM: one of them is stale"},
    {"ch-Rega-Sense", 30, "repeated-frequency",
     "642 MHz is listed at 64-QAM and again at 256-QAM: one of them is stale"},
    {"fi-dna", 9, "repeated-frequency",
     "162 MHz at 128-QAM and at 256-QAM: a receiver tunes one of them"},
    {"fi-dna", 14, "repeated-frequency", "242 MHz at 128-QAM and at 256-QAM"},
    {"fi-dna", 22, "repeated-frequency", "298 MHz at 128-QAM and at 256-QAM"},
    {"fi-dna", 31, "repeated-frequency", "362 MHz at 128-QAM and at 256-QAM"},
    {"fi-Kaisa", 17, "channel-overlap",
     "308 MHz, off the 8 MHz raster (306, 314) the rest of the line-up is on, overlaps its "
     "neighbour at 314 MHz by 1.9 MHz: a frequency shifted by 2 MHz"},
    {"fi-Kaisa", 17, "off-lineup-raster",
     "308 MHz is off the 8 MHz raster from 146 MHz that the line-up's other 26 channels keep "
     "(306, 314 ...): 2 MHz off, or 6 MHz, where the nearest is a channel of its own"},
    {"fi-Kaisa", 20, "repeated-frequency", "308 MHz at 128-QAM and again at 256-QAM"},
    {"fr-noos-numericable", 40, "channel-overlap",
     "748 MHz lies 2 MHz from 746 MHz: two channels in one 8 MHz slot, 5.9 MHz overlapping"},
    // The stray one's line, as it is the one off the raster; before, on 754's
    // line 41.
    {"fr-noos-numericable", 40, "channel-overlap",
     "754 MHz lies 6 MHz from 748 MHz, the stray channel below it: 1.9 MHz overlap"},
    {"fr-noos-numericable", 40, "off-lineup-raster",
     "748 MHz is off the 8 MHz raster from 706 MHz of the other 11 channels from 706 to 850 "
     "MHz (the channels below 348 MHz keep a raster of their own, 123 + 8k MHz)"},
};

std::string Shown(std::string_view lineup, std::uint64_t line, std::string_view code) {
  return std::string(lineup) + ":" + std::to_string(line) + " " + std::string(code);
}

TEST(RealLineupsTest, GiveNoWarningButTheTrueOnes) {
  ASSERT_EQ(RealLineups().size(), 118u) << "59 DVB-C line-ups in each of the two formats";
  for (const Lineup& lineup : RealLineups()) {
    SCOPED_TRACE(lineup.path);
    std::vector<std::string> expected;
    for (const Finding& finding : kTrueFindings) {
      if (lineup.name == finding.lineup) {
        expected.push_back(Shown(finding.lineup, finding.line, finding.code));
      }
    }
    std::vector<std::string> found;
    CheckResult result = CheckDescription(lineup.text);
    for (const Diagnostic& diagnostic : result.diagnostics) {
      found.push_back(Shown(lineup.name, diagnostic.line, diagnostic.code));
    }
    EXPECT_EQ(found, expected);
  }
}

// Germany's networks use two rasters below 300 MHz (the D channels at 113,
// 121 ... MHz; the UHF raster carried down to 114, 122 ... MHz): with plan
// de, no German line-up is off the raster.
TEST(RealLineupsTest, GermanLineupsLieOnTheGermanPlan) {
  CheckOptions options;
  options.plan = FindPlan("de");
  std::size_t german = 0;
  for (const Lineup& lineup : RealLineups()) {
    if (!lineup.name.starts_with("de-")) {
      continue;
    }
    ++german;
    for (const Diagnostic& diagnostic : CheckDescription(lineup.text, options).diagnostics) {
      EXPECT_NE(diagnostic.code, "off-raster")
          << lineup.path << ":" << diagnostic.line << " " << diagnostic.text;
    }
  }
  EXPECT_EQ(german, 24u) << "12 German line-ups in each of the two formats";
}

// The slips, each into one random channel line of one random line-up. A
// slip returns the file with it and the line it is on, or nothing where it
// does not apply to the line.
struct Slipped {
  std::string text;
  std::uint64_t line;  // counted from 1
};
using Rng = std::mt19937;
using Slip = std::function<std::optional<Slipped>(const Lineup&, std::size_t, Rng&)>;

struct Kind {
  const char* name;
  std::string_view code;  // what check must say
  // How many slips check must offer a fix for; each fix offered must undo its slip.
  enum class Fixes { kNone, kMostly, kEvery } fixes;
  Slip slip;
};

// The line-up's frequencies and the first plan whose raster holds them all.
struct Facts {
  std::set<std::int32_t> frequencies;
  const ChannelPlan* plan = nullptr;
};
const Facts& FactsOf(const Lineup& lineup) {
  static std::map<std::string, Facts> facts;
  auto [found, added] = facts.try_emplace(lineup.path);
  if (added) {
    for (const std::string& line : Lines(lineup.text)) {
      if (IsChannelLine(line)) {
        found->second.frequencies.insert(std::stoi(Numbers(line)[0]));
      }
    }
    for (const ChannelPlan& plan : ChannelPlans()) {
      if (std::all_of(found->second.frequencies.begin(), found->second.frequencies.end(),
                      [&](std::int32_t f) { return ChannelAt(plan, f).has_value(); })) {
        found->second.plan = &plan;
        break;
      }
    }
  }
  return found->second;
}

// Line k of the line-up with one of its numbers replaced.
std::optional<Slipped> Renumbered(
    const Lineup& lineup, std::size_t k, std::size_t number,
    const std::function<std::optional<std::int64_t>(std::int64_t)>& change) {
  std::vector<std::string> lines = Lines(lineup.text);
  std::vector<std::string> numbers = Numbers(lines[k]);
  std::optional<std::int64_t> value = change(std::stoll(numbers[number]));
  if (!value || *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  numbers[number] = std::to_string(*value);
  lines[k] = WithNumbers(numbers);
  return Slipped{Joined(lines), k + 1};
}

// The values one slip of the keys makes of `value`: its digits in another
// order, one left out, one put in, or with `changed` one changed; none with
// a leading 0.
std::vector<std::int64_t> SlipsOf(std::int64_t value, bool changed) {
  const std::string digits = std::to_string(value);
  std::set<std::string> made;
  std::string order = digits;
  std::sort(order.begin(), order.end());
  do {
    made.insert(order);
  } while (std::next_permutation(order.begin(), order.end()));
  for (std::size_t at = 0; at < digits.size(); ++at) {
    made.insert(digits.substr(0, at) + digits.substr(at + 1));
  }
  for (std::size_t at = 0; at <= digits.size(); ++at) {
    for (char digit = '0'; digit <= '9'; ++digit) {
      made.insert(digits.substr(0, at) + digit + digits.substr(at));
    }
  }
  for (std::size_t at = 0; changed && at < digits.size(); ++at) {
    for (char digit = '0'; digit <= '9'; ++digit) {
      std::string other = digits;
      other[at] = digit;
      made.insert(other);
    }
  }
  std::vector<std::int64_t> values;
  for (const std::string& text : made) {
    if (!text.empty() && text != digits && text[0] != '0') {
      values.push_back(std::stoll(text));
    }
  }
  return values;
}

// One of `values` that `keep` keeps, at random; nothing if none.
std::optional<std::int64_t> PickOf(const std::vector<std::int64_t>& values, Rng& rng,
                                   const std::function<bool(std::int64_t)>& keep) {
  std::vector<std::int64_t> kept;
  std::copy_if(values.begin(), values.end(), std::back_inserter(kept), keep);
  if (kept.empty()) {
    return std::nullopt;
  }
  return kept[std::uniform_int_distribution<std::size_t>(0, kept.size() - 1)(rng)];
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds{
      {"frequency in Hz", "frequency-in-hz", Kind::Fixes::kEvery,
       [](const Lineup& lineup, std::size_t k, Rng&) {
         return Renumbered(lineup, k, 0, [](std::int64_t f) { return f * 1000; });
       }},
      {"frequency in MHz", "frequency-in-mhz", Kind::Fixes::kEvery,
       [](const Lineup& lineup, std::size_t k, Rng&) {
         return Renumbered(lineup, k, 0, [](std::int64_t f) -> std::optional<std::int64_t> {
           if (f % 1000 != 0) {
             return std::nullopt;  // not a whole number of MHz
           }
           return f / 1000;
         });
       }},
      {"symbol rate in S/s", "symbol-rate-in-sps", Kind::Fixes::kEvery,
       [](const Lineup& lineup, std::size_t k, Rng&) {
         return Renumbered(lineup, k, 1, [](std::int64_t rate) { return rate * 1000; });
       }},
      {"copied line", "repeated-frequency", Kind::Fixes::kEvery,
       [](const Lineup& lineup, std::size_t k, Rng&) -> std::optional<Slipped> {
         std::vector<std::string> lines = Lines(lineup.text);
         lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k) + 1, lines[k]);
         return Slipped{Joined(lines), k + 2};
       }},
      // A digit of the MHz slipped by 1 to 3, towards the next channel.
      {"shifted frequency", "channel-overlap", Kind::Fixes::kNone,
       [](const Lineup& lineup, std::size_t k, Rng& rng) -> std::optional<Slipped> {
         const std::set<std::int32_t>& all = FactsOf(lineup).frequencies;
         std::int32_t f = std::stoi(Numbers(Lines(lineup.text)[k])[0]);
         std::optional<std::int32_t> next;
         for (std::int32_t other : all) {
           if (other != f && (!next || std::abs(other - f) < std::abs(*next - f))) {
             next = other;
           }
         }
         if (!next || std::abs(*next - f) > 8000) {
           return std::nullopt;  // no neighbour to run into
         }
         std::int32_t shift = std::uniform_int_distribution<std::int32_t>(1, 3)(rng) * 1000;
         std::int32_t moved = *next > f ? f + shift : f - shift;
         if (all.count(moved) > 0) {
           return std::nullopt;
         }
         return Renumbered(lineup, k, 0, [&](std::int64_t) { return moved; });
       }},
      // A frequency looked up in another country's plan; the file names its
      // own plan in a comment at its end.
      {"wrong plan", "off-raster", Kind::Fixes::kNone,
       [](const Lineup& lineup, std::size_t k, Rng& rng) -> std::optional<Slipped> {
         const ChannelPlan* plan = FactsOf(lineup).plan;
         if (plan == nullptr) {
           return std::nullopt;
         }
         std::vector<const ChannelPlan*> others;
         for (const ChannelPlan& other : ChannelPlans()) {
           if (&other != plan) {
             others.push_back(&other);
           }
         }
         std::shuffle(others.begin(), others.end(), rng);
         std::int32_t f = std::stoi(Numbers(Lines(lineup.text)[k])[0]);
         for (const ChannelPlan* other : others) {
           std::int32_t wrong = NearestChannel(*other, f).frequency;
           if (!ChannelAt(*plan, wrong)) {
             std::optional<Slipped> slipped =
                 Renumbered(lineup, k, 0, [&](std::int64_t) { return wrong; });
             slipped->text += "; chantab-plan: " + std::string(plan->name) + "\n";
             return slipped;
           }
         }
         return std::nullopt;  // every other plan's channel is on this one's raster
       }},
      // A constellation size typed wrong: a record index that renumbers the
      // records after it.
      {"constellation size typed wrong", "constellation-slip", Kind::Fixes::kMostly,
       [](const Lineup& lineup, std::size_t k, Rng& rng) {
         return Renumbered(lineup, k, 2, [&](std::int64_t size) {
           return PickOf(SlipsOf(size, false), rng, [](std::int64_t v) { return v < 1000; });
         });
       }},
      {"symbol rate missing a digit", "symbol-rate-slip", Kind::Fixes::kMostly,
       [](const Lineup& lineup, std::size_t k, Rng& rng) {
         return Renumbered(lineup, k, 1, [&](std::int64_t rate) {
           return PickOf(SlipsOf(rate, false), rng,
                         [&](std::int64_t v) { return v >= 100 && v < 1000; });
         });
       }},
      // A radio block numbered from 1000: the index meant becomes the rate.
      {"record index from 1000", "index-over-999", Kind::Fixes::kNone,
       [](const Lineup& lineup, std::size_t k, Rng& rng) -> std::optional<Slipped> {
         std::vector<std::string> lines = Lines(lineup.text);
         std::vector<std::string> numbers = Numbers(lines[k]);
         if (numbers.size() != 3) {
           return std::nullopt;
         }
         lines[k] =
             WithNumbers({numbers[0], numbers[2],
                          std::to_string(1000 + std::uniform_int_distribution<int>(0, 99)(rng))});
         return Slipped{Joined(lines), k + 1};
       }},
      {"symbol rate typed wrong", "unused-symbol-rate", Kind::Fixes::kMostly,
       [](const Lineup& lineup, std::size_t k, Rng& rng) {
         std::set<std::int64_t> rates;
         for (const std::string& line : Lines(lineup.text)) {
           if (IsChannelLine(line)) {
             rates.insert(std::stoll(Numbers(line)[1]));
           }
         }
         return Renumbered(lineup, k, 1, [&](std::int64_t rate) {
           // Below 2000 kS/s a rate is taken for a record index past 999.
           return PickOf(SlipsOf(rate, true), rng, [&](std::int64_t v) {
             return v >= 2000 && v <= kGreatestCableRate && rates.count(v) == 0 &&
                    std::find(kRatesNetworksRun.begin(), kRatesNetworksRun.end(), v) ==
                        kRatesNetworksRun.end();
           });
         });
       }},
      // The next channel's frequency typed on this line too.
      {"two frequencies on a line", "value-replaced", Kind::Fixes::kMostly,
       [](const Lineup& lineup, std::size_t k, Rng&) -> std::optional<Slipped> {
         std::vector<std::string> lines = Lines(lineup.text);
         std::vector<std::string> numbers = Numbers(lines[k]);
         if (numbers.size() != 3 || k + 1 >= lines.size() || !IsChannelLine(lines[k + 1])) {
           return std::nullopt;
         }
         numbers.insert(numbers.begin() + 1, Numbers(lines[k + 1])[0]);
         lines[k] = WithNumbers(numbers);
         return Slipped{Joined(lines), k + 1};
       }},
  };
  return kinds;
}

TEST(RealLineupsTest, CatchSlipsAndUndoThemByTheirFixes) {
  constexpr int kSlipsOfEachKind = 300;
  constexpr double kLeastCaught = 0.95;
  constexpr double kLeastFixed = 0.80;
  Rng rng(20261217);
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    int injected = 0;
    int caught = 0;
    int offered = 0;
    int undone = 0;
    // In line-ups of more than one channel: a file of one has no other line
    // to make the value meant sure, and check offers no fix there.
    int injected_among_others = 0;
    int offered_among_others = 0;
    int passed_over = 0;  // lines the slip does not apply to
    std::vector<std::string> missed;
    while (injected < kSlipsOfEachKind) {
      const Lineup& lineup = RealLineups()[std::uniform_int_distribution<std::size_t>(
          0, RealLineups().size() - 1)(rng)];
      std::vector<std::string> lines = Lines(lineup.text);
      std::vector<std::size_t> channels;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (IsChannelLine(lines[k])) {
          channels.push_back(k);
        }
      }
      std::size_t k =
          channels[std::uniform_int_distribution<std::size_t>(0, channels.size() - 1)(rng)];
      std::optional<Slipped> slipped = kind.slip(lineup, k, rng);
      if (!slipped) {
        ++passed_over;
        continue;
      }
      ++injected;
      const bool among_others = channels.size() > 1;
      injected_among_others += among_others ? 1 : 0;
      // The warning on the slip's line, or on a line it points to there.
      std::optional<Diagnostic> found;
      for (Diagnostic& diagnostic : CheckDescription(slipped->text).diagnostics) {
        bool here = diagnostic.line == slipped->line ||
                    (diagnostic.related && diagnostic.related->line == slipped->line);
        if (diagnostic.code == kind.code && here) {
          found = std::move(diagnostic);
          break;
        }
      }
      if (!found) {
        missed.push_back(lineup.path + ":" + std::to_string(slipped->line) + ": " +
                         Lines(slipped->text)[slipped->line - 1]);
        continue;
      }
      ++caught;
      // Every fix offered gives the line-up's own table back.
      if (found->fix) {
        ++offered;
        offered_among_others += among_others ? 1 : 0;
        std::string fixed = ApplyEdits(slipped->text, found->fix->edits);
        std::optional<std::string> table = CompileInMemory(fixed).table;
        std::optional<std::string> original = CompileInMemory(lineup.text).table;
        ASSERT_TRUE(table && original);
        EXPECT_EQ(*table, *original) << found->fix->title << " in " << lineup.path;
        undone += *table == *original ? 1 : 0;
      }
    }
    std::cout << kind.name << ": " << injected << " injected (" << passed_over
              << " lines passed over), " << caught << " caught (" << 100.0 * caught / injected
              << "%)";
    std::cout << ", a fix offered for " << offered << " (" << 100.0 * offered / injected
              << "%; in line-ups of more than one channel " << offered_among_others << " of "
              << injected_among_others << ", "
              << 100.0 * offered_among_others / std::max(injected_among_others, 1) << "%), "
              << undone << " undone by it\n";
    for (std::size_t k = 0; k < missed.size() && k < 5; ++k) {
      std::cout << "  missed: " << missed[k] << "\n";
    }
    EXPECT_GE(caught, kLeastCaught * injected);
    if (kind.fixes == Kind::Fixes::kEvery) {
      EXPECT_EQ(offered, caught);
    } else if (kind.fixes == Kind::Fixes::kMostly) {
      EXPECT_GE(offered_among_others, kLeastFixed * injected_among_others);
    }
  }
}

// A channel moved by 1 or 2 MHz, up or down, in every line-up: check
// without a plan marks the moved line, off the line-up's raster or
// overlapping a neighbour, whether or not the channel runs into one. Where
// the warning offers a fix, the fixed file draws no warning that the moved
// one does not.
TEST(RealLineupsTest, CatchAChannelMovedByOneOrTwoMegahertzOnItsLine) {
  constexpr int kMovesPerLineup = 12;
  constexpr double kLeastCaught = 0.95;
  constexpr std::array<std::int32_t, 4> kShifts{-2000, -1000, 1000, 2000};
  Rng rng(20261218);
  int injected = 0;
  int caught = 0;
  int fixed = 0;
  int restored = 0;  // fixed to the line-up's own table
  int passed_over = 0;
  std::size_t lineups = 0;
  std::size_t too_small = 0;
  std::vector<std::string> missed;
  for (const Lineup& lineup : RealLineups()) {
    // A raster needs 5 channels on it: there is none to infer in a smaller
    // line-up, and a move there is caught only by an overlap.
    if (FactsOf(lineup).frequencies.size() < kLeastOnRaster) {
      ++too_small;
      continue;
    }
    ++lineups;
    const std::vector<std::string> lines = Lines(lineup.text);
    std::vector<std::size_t> channels;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (IsChannelLine(lines[k])) {
        channels.push_back(k);
      }
    }
    for (int move = 0; move < kMovesPerLineup; ++move) {
      const std::size_t k =
          channels[std::uniform_int_distribution<std::size_t>(0, channels.size() - 1)(rng)];
      const std::int32_t shift =
          kShifts[std::uniform_int_distribution<std::size_t>(0, kShifts.size() - 1)(rng)];
      const std::int32_t moved = std::stoi(Numbers(lines[k])[0]) + shift;
      if (FactsOf(lineup).frequencies.count(moved) > 0) {
        ++passed_over;  // onto another channel: a repeated frequency
        continue;
      }
      std::optional<Slipped> slipped =
          Renumbered(lineup, k, 0, [&](std::int64_t) { return moved; });
      ++injected;
      const CheckResult result = CheckDescription(slipped->text);
      const Diagnostic* found = nullptr;
      for (const Diagnostic& diagnostic : result.diagnostics) {
        if (diagnostic.line == slipped->line &&
            (diagnostic.code == "off-lineup-raster" || diagnostic.code == "channel-overlap")) {
          found = found != nullptr && found->fix ? found : &diagnostic;
        }
      }
      if (found == nullptr) {
        missed.push_back(lineup.path + ":" + std::to_string(slipped->line) + ": " +
                         Lines(slipped->text)[slipped->line - 1] + " (moved by " +
                         std::to_string(shift) + ")");
        continue;
      }
      ++caught;
      if (!found->fix) {
        continue;
      }
      ++fixed;
      const std::string fixed_text = ApplyEdits(slipped->text, found->fix->edits);
      std::multiset<std::string> before;
      for (const Diagnostic& diagnostic : result.diagnostics) {
        before.insert(Shown(lineup.name, diagnostic.line, diagnostic.code));
      }
      for (const Diagnostic& diagnostic : CheckDescription(fixed_text).diagnostics) {
        EXPECT_GT(before.count(Shown(lineup.name, diagnostic.line, diagnostic.code)), 0u)
            << found->fix->title << " in " << lineup.path << " draws " << diagnostic.text;
      }
      restored += CompileInMemory(fixed_text).table == CompileInMemory(lineup.text).table ? 1 : 0;
    }
  }
  std::cout << "moved channels: " << injected << " in " << lineups << " line-up files ("
            << too_small << " of fewer than " << kLeastOnRaster << " channels left out, "
            << passed_over << " moves onto another channel passed over), " << caught
            << " caught on the moved line (" << 100.0 * caught / injected << "%), " << fixed
            << " with a fix, " << restored << " of them giving back the line-up's table\n";
  for (std::size_t k = 0; k < missed.size() && k < 10; ++k) {
    std::cout << "  missed: " << missed[k] << "\n";
  }
  EXPECT_GE(caught, kLeastCaught * injected);
}

}  // namespace
}  // namespace chantab::analysis

int main(int argc, char** argv) {
  if (!std::filesystem::is_directory(chantab::analysis::kDirectories[0])) {
    std::cout << "dtv-scan-tables is not installed\n";
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true" ? 1 : 77;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
