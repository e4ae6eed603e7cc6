#include "analysis/cable.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace chantab::analysis {
namespace {

// The hyperband and UHF channels of the European cable plan, 8 MHz wide:
// S21 to S41 from 302 to 470 MHz, centres 306 to 466 MHz; K21 to K69 from
// 470 to 862 MHz, centres 474 to 858 MHz (CENELEC EN 50083 / IEC 60728
// cable channel plan; UHF as the ITU Region 1 plan, GE06). Both plans below
// share them.
constexpr PlanBand kHyperband{"S", 21, 306000, 466000, 8000, false};
constexpr PlanBand kUhf{"K", 21, 474000, 858000, 8000, false};
// Above K69 cable networks carry the same 8 MHz raster on to the band's top
// (kCableBandHigh, 1218 MHz): centres 866 to 1210 MHz, the last whose band
// lies below 1218 MHz. No published plan names these channels.
constexpr PlanBand kAboveUhf{"", 0, 866000, 1210000, 8000, false};

// Germany's digital cable: below 300 MHz the D channels, 8 MHz wide and
// named by their centre in MHz (D73, D81, D113 ... D297), which replaced the
// 7 MHz analogue channels there; above, S21 to S41 and K21 to K69 (as German
// cable operators publish their line-ups; the D-channel plan as described
// by German installers, e.g. b1elektro.de, "D-Kanal-Frequenzen im digitalen
// Kabelfernsehen"). The D channels' names are their centres: number = MHz.
// Other German networks carry the UHF raster down instead (114, 122 ... 298
// MHz: Kabel BW's, Kabel Deutschland's and Unitymedia Hessen's line-ups in
// dtv-scan-tables), so that raster stands beside the D channels, unnamed.
constexpr std::array<PlanBand, 6> kGermany{{
    {"D", 0, 73000, 81000, 8000, true},
    {"D", 0, 113000, 297000, 8000, true},
    {"", 0, 114000, 298000, 8000, false},
    kHyperband,
    kUhf,
    kAboveUhf,
}};

// Europe's common 8 MHz raster, as the Nordic, Swiss, Austrian and most
// German line-ups of dtv-scan-tables follow it: S21 to S41 and K21 to K69,
// and below 300 MHz the same raster carried down (114 to 298 MHz), where no
// published plan names the channels, as above K69.
constexpr std::array<PlanBand, 4> kEurope{{
    {"", 0, 114000, 298000, 8000, false},
    kHyperband,
    kUhf,
    kAboveUhf,
}};

// North America's standard cable plan (CEA-542, "STD"), 6 MHz channels named
// by number, which Brazil's cable networks also use: 2 to 4 from 54 MHz, 5
// and 6 from 76 MHz, 95 to 99 from 90 MHz, 14 to 22 from 120 MHz, 7 to 13
// from 174 MHz, 23 to 94 from 216 MHz, 100 to 158 from 648 MHz; centres 3
// MHz above each lower edge.
constexpr std::array<PlanBand, 7> kNorthAmerica{{
    {"", 2, 57000, 69000, 6000, false},
    {"", 5, 79000, 85000, 6000, false},
    {"", 95, 93000, 117000, 6000, false},
    {"", 14, 123000, 171000, 6000, false},
    {"", 7, 177000, 213000, 6000, false},
    {"", 23, 219000, 645000, 6000, false},
    {"", 100, 651000, 999000, 6000, false},
}};

constexpr std::array<ChannelPlan, 3> kPlans{{
    {"de", "Germany: D channels, 8 MHz 114-1210, S21-S41, K21-K69", kGermany},
    {"eu", "Europe: 8 MHz raster 114-1210 MHz, S21-S41, K21-K69", kEurope},
    {"us", "North America, Brazil: CEA-542 cable channels, 6 MHz", kNorthAmerica},
}};

PlanChannel ChannelOf(const PlanBand& band, std::int32_t frequency) {
  std::string name;
  if (band.by_centre) {
    name = std::string(band.prefix) + std::to_string(frequency / 1000);
  } else if (!band.prefix.empty() || band.number != 0) {
    name = std::string(band.prefix) +
           std::to_string(band.number + (frequency - band.first) / band.step);
  }
  return {std::move(name), frequency};
}

}  // namespace

std::span<const ChannelPlan> ChannelPlans() {
  return kPlans;
}

const ChannelPlan* FindPlan(std::string_view name) {
  for (const ChannelPlan& plan : kPlans) {
    if (plan.name.size() == name.size() &&
        std::equal(plan.name.begin(), plan.name.end(), name.begin(), [](char a, char b) {
          return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
        })) {
      return &plan;
    }
  }
  return nullptr;
}

std::string PlanNames() {
  std::string names;
  for (const ChannelPlan& plan : kPlans) {
    names += names.empty() ? "" : ", ";
    names += plan.name;
  }
  return names;
}

namespace {

// The band of `plan` whose raster holds `frequency`, or null.
const PlanBand* BandAt(const ChannelPlan& plan, std::int32_t frequency) {
  for (const PlanBand& band : plan.bands) {
    if (frequency >= band.first && frequency <= band.last &&
        (frequency - band.first) % band.step == 0) {
      return &band;
    }
  }
  return nullptr;
}

}  // namespace

bool OnRaster(const ChannelPlan& plan, std::int32_t frequency) {
  return BandAt(plan, frequency) != nullptr;
}

std::optional<PlanChannel> ChannelAt(const ChannelPlan& plan, std::int32_t frequency) {
  const PlanBand* band = BandAt(plan, frequency);
  return band != nullptr ? std::optional<PlanChannel>(ChannelOf(*band, frequency)) : std::nullopt;
}

PlanChannel NearestChannel(const ChannelPlan& plan, std::int32_t frequency) {
  std::optional<PlanChannel> nearest;
  std::int64_t distance = 0;
  for (const PlanBand& band : plan.bands) {
    std::int32_t centre = band.first;
    if (frequency > band.last) {
      centre = band.last;
    } else if (frequency > band.first) {
      std::int32_t below = band.first + (frequency - band.first) / band.step * band.step;
      centre = frequency - below <= band.step / 2 ? below : below + band.step;
    }
    std::int64_t away = std::llabs(std::int64_t{frequency} - centre);
    if (!nearest || away < distance) {
      nearest = ChannelOf(band, centre);
      distance = away;
    }
  }
  return *nearest;
}

std::string ChannelName(const ChannelPlan* plan, std::int32_t frequency) {
  if (plan == nullptr) {
    return "";
  }
  std::optional<PlanChannel> channel = ChannelAt(*plan, frequency);
  return channel ? channel->name : "";
}

std::string NearestChannelText(const ChannelPlan& plan, std::int32_t frequency) {
  PlanChannel nearest = NearestChannel(plan, frequency);
  return (nearest.name.empty() ? std::string() : nearest.name + " at ") +
         std::to_string(nearest.frequency) + " kHz";
}

}  // namespace chantab::analysis
