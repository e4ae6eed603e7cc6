// What cable networks carry: the band, the symbol rates, the room a channel
// takes, and the national channel plans. Facts of the field, as data with
// their sources beside them, for check, the plot, the server and the page.
#ifndef CHANTAB_ANALYSIS_CABLE_H_
#define CHANTAB_ANALYSIS_CABLE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace chantab::analysis {

// The band that cable networks carry television in, as a channel's centre
// frequency in kHz. The lower end, 47 MHz, is the lower edge of channel E2,
// the first of the forward path's television channels (EN 50083 / IEC
// 60728 cable channel plan; CCIR/ITU Region 1 band I), and lies below the
// least frequency a line can give (50000 kHz). The upper end, 1218 MHz, is
// the upper edge of the DOCSIS 3.1 downstream band (CableLabs
// CM-SP-PHYv3.1), the widest that cable networks are built for.
inline constexpr std::int32_t kCableBandLow = 47000;
inline constexpr std::int32_t kCableBandHigh = 1218000;

// The symbol rates of DVB-C channels, in kS/s. EN 300 429 (DVB-C) sets no
// list of rates; an 8 MHz channel with its 0.15 roll-off holds up to 6956
// kS/s, and cable receivers are made for 1000 to 7200 kS/s, as their data
// sheets give it; 7000 kS/s runs in real line-ups (se-Gothnet).
inline constexpr std::int32_t kLeastCableRate = 1000;
inline constexpr std::int32_t kGreatestCableRate = 7200;
// Rates that cable networks run, which a line-up may well use on one line only.
inline constexpr std::array<std::int32_t, 17> kRatesNetworksRun{3450, 5000, 5057, 5156, 5217, 5361,
                                                                5900, 6000, 6111, 6400, 6428, 6875,
                                                                6900, 6950, 6952, 6956, 7000};

// A DVB-C channel occupies its symbol rate times 1 + roll-off; EN 300 429
// shapes it with a square-root raised cosine of roll-off 0.15.
inline constexpr std::int64_t kRollOffPercent = 15;

// How far two channels' occupied bands may overlap, in Hz, before a
// receiver cannot hold both. Real line-ups run 7000 kS/s on an 8 MHz raster
// (50 kHz of overlap at the roll-off edges, in the field for years), and the
// greatest rate above on that raster overlaps by 280 kHz; a frequency
// shifted by 1 MHz towards a neighbour at 6900 kS/s overlaps it by 935 kHz.
inline constexpr std::int64_t kOverlapLimit = 300000;

// By how many Hz the occupied bands of two channels overlap (negative: the
// gap between them). Rates in kS/s, frequencies in kHz.
constexpr std::int64_t OverlapOf(std::int32_t frequency_a, std::int32_t rate_a,
                                 std::int32_t frequency_b, std::int32_t rate_b) {
  std::int64_t apart = std::int64_t{frequency_a} - frequency_b;
  // Each half-band is rate x 1.15 / 2 kHz: rate x 575 Hz.
  return (std::int64_t{rate_a} + rate_b) * (100 + kRollOffPercent) * 5 -
         (apart < 0 ? -apart : apart) * 1000;
}

// Whether a channel on `frequency` kHz at `rate` kS/s can clash with
// another: in the cable band at a rate cable carries (no frequency chantab
// reads lies below the band).
constexpr bool IsCableChannel(std::int32_t frequency, std::int32_t rate) {
  return frequency <= kCableBandHigh && rate >= kLeastCableRate && rate <= kGreatestCableRate;
}

// A run of equally spaced channels of a plan: centres from `first` to
// `last` kHz, `step` kHz apart, each named `prefix` and a number: counted
// on from `number`, or where `by_centre` is set its centre in MHz. A band
// without prefix or number has no names.
struct PlanBand {
  std::string_view prefix;
  int number;
  std::int32_t first;
  std::int32_t last;
  std::int32_t step;
  bool by_centre = false;
};

struct ChannelPlan {
  std::string_view name;   // as a check option, a setting or a file gives it
  std::string_view title;  // for people
  std::span<const PlanBand> bands;
};

// Every plan, in the order `check --help` lists them.
std::span<const ChannelPlan> ChannelPlans();
// The plan called `name` (letter case ignored), or null.
const ChannelPlan* FindPlan(std::string_view name);
// "de, eu, us": the names, for messages.
std::string PlanNames();

// A channel of a plan on `frequency`.
struct PlanChannel {
  std::string name;  // "K21"; empty where the plan names none
  std::int32_t frequency;
};
// The channel of `plan` centred on `frequency`, or nullopt when it is off
// the plan's raster.
std::optional<PlanChannel> ChannelAt(const ChannelPlan& plan, std::int32_t frequency);
// Whether `frequency` is on the plan's raster: ChannelAt without the name.
bool OnRaster(const ChannelPlan& plan, std::int32_t frequency);
// The channel of `plan` nearest to `frequency`.
PlanChannel NearestChannel(const ChannelPlan& plan, std::int32_t frequency);
// The name that `plan` gives the channel on `frequency`: empty where it
// names none or `plan` is null.
std::string ChannelName(const ChannelPlan* plan, std::int32_t frequency);
// The channel nearest to `frequency` in words: "K21 at 474000 kHz", or
// "114000 kHz" where the plan names it not.
std::string NearestChannelText(const ChannelPlan& plan, std::int32_t frequency);

// A comment that names the plan a description follows: "; chantab-plan: eu".
inline constexpr std::string_view kPlanCommentKey = "chantab-plan:";

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_CABLE_H_
