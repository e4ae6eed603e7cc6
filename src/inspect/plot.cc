#include "inspect/plot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "description/classify.h"
#include "inspect/common.h"

namespace chantab::inspect {
namespace {

constexpr std::int64_t kHalfBlock = 4000;  // kHz: an 8 MHz channel around its frequency
constexpr double kLeft = 60;
constexpr double kRight = kPlotWidth - 40;
constexpr double kBandTop = 90;
constexpr double kBandHeight = 170;
constexpr double kAxisY = kBandTop + kBandHeight + 14;
constexpr int kMaxTicks = 12;

struct Swatch {
  std::int32_t size;
  const char* fill;
  const char* ink;  // label colour that reads on `fill`
};
constexpr std::array<Swatch, 5> kSwatches{{{16, "#fde725", "#000000"},
                                           {32, "#5ec962", "#000000"},
                                           {64, "#21918c", "#ffffff"},
                                           {128, "#3b528b", "#ffffff"},
                                           {256, "#440154", "#ffffff"}}};
constexpr Swatch kOtherSwatch{0, "#9e9e9e", "#000000"};
constexpr const char* kOverlapColour = "#d62728";
constexpr const char* kBandColour = "#eeeeee";

const Swatch& SwatchOf(std::uint8_t code) {
  std::int32_t size = description::ConstellationSize(code);
  for (const Swatch& swatch : kSwatches) {
    if (swatch.size == size) {
      return swatch;
    }
  }
  return kOtherSwatch;
}

std::string Num(double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 1);
  return std::string(text, result.ptr);
}

// Kilohertz as megahertz, with only the decimals it needs.
std::string Megahertz(std::int64_t khz) {
  std::string text = std::to_string(khz / 1000);
  std::int64_t rest = khz % 1000;
  if (rest < 0) {
    rest = -rest;
  }
  if (rest != 0) {
    std::string decimals = std::to_string(1000 + rest).substr(1);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    text += "." + decimals;
  }
  return text;
}

struct Block {
  std::int64_t low;  // kHz
  std::int64_t high;
  const table::ChannelRecord* record;
  int lane = 0;
};

// Puts each block in the lowest lane where it overlaps nothing; returns the
// number of lanes.
int AssignLanes(std::vector<Block>& blocks) {
  std::vector<std::int64_t> lane_ends;
  for (Block& block : blocks) {
    auto free = std::find_if(lane_ends.begin(), lane_ends.end(),
                             [&](std::int64_t end) { return end <= block.low; });
    if (free == lane_ends.end()) {
      lane_ends.push_back(block.high);
      block.lane = static_cast<int>(lane_ends.size()) - 1;
    } else {
      *free = block.high;
      block.lane = static_cast<int>(free - lane_ends.begin());
    }
  }
  return std::max<int>(1, static_cast<int>(lane_ends.size()));
}

// The stretches covered by two blocks or more, from blocks sorted by start.
std::vector<std::pair<std::int64_t, std::int64_t>> Overlaps(const std::vector<Block>& blocks) {
  std::vector<std::pair<std::int64_t, std::int64_t>> overlaps;
  std::int64_t reach = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0 && blocks[i].low < reach) {
      std::int64_t end = std::min(reach, blocks[i].high);
      if (!overlaps.empty() && overlaps.back().second >= blocks[i].low) {
        overlaps.back().second = std::max(overlaps.back().second, end);
      } else {
        overlaps.emplace_back(blocks[i].low, end);
      }
    }
    reach = i == 0 ? blocks[i].high : std::max(reach, blocks[i].high);
  }
  return overlaps;
}

// The smallest of 1, 2, 5, 10, 20, 50 ... MHz that gives at most kMaxTicks ticks.
std::int64_t TickStep(std::int64_t span) {
  for (std::int64_t decade = 1000;; decade *= 10) {
    for (std::int64_t step : {decade, 2 * decade, 5 * decade}) {
      if (span / step <= kMaxTicks) {
        return step;
      }
    }
  }
}

}  // namespace

std::string PlotTable(const table::DecodedTable& table) {
  std::vector<Block> blocks;
  std::size_t without_frequency = 0;
  for (const table::ChannelRecord& record : table.records) {
    if (record.frequency <= 0) {
      ++without_frequency;
    } else {
      blocks.push_back({record.frequency - kHalfBlock, record.frequency + kHalfBlock, &record});
    }
  }
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const Block& a, const Block& b) { return a.low < b.low; });
  int lanes = AssignLanes(blocks);
  std::int64_t low = blocks.empty() ? 47000 : blocks.front().low;
  std::int64_t high = 862000;
  if (!blocks.empty()) {
    high = std::max_element(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
             return a.high < b.high;
           })->high;
  }
  const std::int64_t highest_frequency = high - kHalfBlock;
  std::int64_t margin = std::max<std::int64_t>((high - low) / 50, 1000);
  low -= margin;
  high += margin;
  auto x = [&](std::int64_t khz) {
    return kLeft +
           static_cast<double>(khz - low) / static_cast<double>(high - low) * (kRight - kLeft);
  };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(kPlotWidth) + "\" height=\"" + std::to_string(kPlotHeight) +
                    "\" viewBox=\"0 0 " + std::to_string(kPlotWidth) + " " +
                    std::to_string(kPlotHeight) +
                    "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
  std::string name = EscapeXml(table.name);
  svg += "<title>" + name + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Num(kLeft) + "\" y=\"38\" font-size=\"22\" font-weight=\"bold\">" + name +
         "</text>\n";
  std::string subtitle =
      std::to_string(blocks.size()) + (blocks.size() == 1 ? " channel" : " channels");
  if (!blocks.empty()) {
    subtitle += " from " + Megahertz(blocks.front().low + kHalfBlock) + " to " +
                Megahertz(highest_frequency) + " MHz";
  }
  if (without_frequency > 0) {
    subtitle += "; " + std::to_string(without_frequency) +
                (without_frequency == 1 ? " record without a frequency is not drawn"
                                        : " records without a frequency are not drawn");
  }
  svg += "<text x=\"" + Num(kLeft) + "\" y=\"64\" font-size=\"14\" fill=\"#444444\">" + subtitle +
         "</text>\n";

  svg += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kBandTop) + "\" width=\"" +
         Num(kRight - kLeft) + "\" height=\"" + Num(kBandHeight) + "\" fill=\"" + kBandColour +
         "\"/>\n";
  for (const auto& [from, to] : Overlaps(blocks)) {
    std::string left = Num(x(from));
    std::string width = Num(std::max(2.0, x(to) - x(from)));
    svg += "<rect x=\"" + left + "\" y=\"" + Num(kBandTop) + "\" width=\"" + width +
           "\" height=\"" + Num(kBandHeight) + "\" fill=\"" + kOverlapColour +
           "\" fill-opacity=\"0.35\"/>\n";
    svg += "<rect class=\"overlap\" x=\"" + left + "\" y=\"" + Num(kBandTop + kBandHeight + 2) +
           "\" width=\"" + width + "\" height=\"6\" fill=\"" + kOverlapColour + "\"/>\n";
  }
  double lane_height = kBandHeight / lanes;
  for (const Block& block : blocks) {
    const Swatch& swatch = SwatchOf(block.record->constellation_code);
    double left = x(block.low);
    double width = std::max(1.0, x(block.high) - left);
    double top = kBandTop + kBandHeight - lane_height * (block.lane + 1);
    svg += "<rect class=\"channel\" x=\"" + Num(left) + "\" y=\"" + Num(top + 1) + "\" width=\"" +
           Num(width) + "\" height=\"" + Num(lane_height - 2) + "\" fill=\"" + swatch.fill +
           "\" stroke=\"#ffffff\" stroke-width=\"0.5\"/>\n";
    double font = std::min({11.0, width * 0.8, lane_height * 0.6});
    if (font >= 4) {
      // Upright text would not fit an 8 MHz block in a wide band: turn it.
      svg += "<text transform=\"translate(" + Num(left + width / 2) + "," +
             Num(top + lane_height / 2) + ") rotate(-90)\" text-anchor=\"middle\" dy=\"0.35em\" " +
             "font-size=\"" + Num(font) + "\" fill=\"" + swatch.ink + "\">" +
             std::to_string(block.record->index) + "</text>\n";
    }
  }

  svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(kAxisY) + "\" x2=\"" + Num(kRight) +
         "\" y2=\"" + Num(kAxisY) + "\" stroke=\"#000000\"/>\n";
  std::int64_t step = TickStep(high - low);
  for (std::int64_t tick = (low + step - 1) / step * step; tick <= high; tick += step) {
    svg += "<line x1=\"" + Num(x(tick)) + "\" y1=\"" + Num(kAxisY) + "\" x2=\"" + Num(x(tick)) +
           "\" y2=\"" + Num(kAxisY + 6) + "\" stroke=\"#000000\"/>\n";
    svg += "<text x=\"" + Num(x(tick)) + "\" y=\"" + Num(kAxisY + 22) +
           "\" font-size=\"13\" text-anchor=\"middle\">" + Megahertz(tick) + "</text>\n";
  }
  svg += "<text x=\"" + Num(kRight) + "\" y=\"" + Num(kAxisY + 42) +
         "\" font-size=\"13\" text-anchor=\"end\">frequency (MHz)</text>\n";

  double legend_y = kPlotHeight - 36;
  svg += "<text x=\"" + Num(kLeft) + "\" y=\"" + Num(legend_y + 12) +
         "\" font-size=\"13\">Constellation:</text>\n";
  double legend_x = kLeft + 100;
  auto legend_entry = [&](const char* fill, const std::string& label, const char* opacity) {
    svg += "<rect x=\"" + Num(legend_x) + "\" y=\"" + Num(legend_y) +
           "\" width=\"16\" height=\"16\" fill=\"" + fill + "\" fill-opacity=\"" + opacity +
           "\" stroke=\"#666666\" stroke-width=\"0.5\"/>\n";
    svg += "<text x=\"" + Num(legend_x + 22) + "\" y=\"" + Num(legend_y + 12) +
           "\" font-size=\"13\">" + label + "</text>\n";
    legend_x += 36 + 8 * static_cast<double>(label.size());
  };
  for (const Swatch& swatch : kSwatches) {
    legend_entry(swatch.fill, std::to_string(swatch.size) + "-QAM", "1");
  }
  legend_entry(kOtherSwatch.fill, "other code", "1");
  legend_x += 24;
  legend_entry(kOverlapColour, "overlap", "0.35");
  legend_entry(kBandColour, "gap", "1");
  svg += "</svg>\n";
  return svg;
}

}  // namespace chantab::inspect
