#include "analysis/plot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <queue>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/cable.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "table/constellation.h"
#include "table/format.h"
#include "unicode/utf8.h"

namespace chantab::analysis {
namespace {

// A cable channel occupies its symbol rate times 1 + roll-off (cable.h); a
// record whose symbol rate no line can give is drawn as a usual 8 MHz channel.
constexpr std::int64_t kUsualWidth = 8000;  // kHz
// Frequencies drawn on the band: from the lowest a line can give up to the
// top of the widest cable band; others are marked at the band's edge, so
// that one stray record does not squeeze the rest.
constexpr std::int64_t kHighestDrawn = 1800000;  // kHz
constexpr double kTitleFont = 22;
constexpr double kSmallestTitleFont = 11;
constexpr double kLeft = 60;
constexpr double kRight = kPlotWidth - 40;
constexpr double kBandTop = 90;
constexpr double kBandHeight = 170;
constexpr double kAxisY = kBandTop + kBandHeight + 14;
constexpr int kMaxTicks = 12;
constexpr double kLeastHeight = 0.1;  // px: Num's one decimal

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
constexpr const char* kOutOfRangeColour = "#f28e2b";

const Swatch& SwatchOf(std::uint8_t code) {
  std::int32_t size = table::ConstellationSize(code);
  for (const Swatch& swatch : kSwatches) {
    if (swatch.size == size) {
      return swatch;
    }
  }
  return kOtherSwatch;
}

// One decimal, as printf gives it in the "C" locale, which the programs never
// leave; floating-point to_chars is missing from the web build's library.
std::string Num(double value) {
  char text[32];
  int length = std::snprintf(text, sizeof text, "%.1f", value);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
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

// The kilohertz that a channel with `record`'s symbol rate occupies.
std::int64_t OccupiedWidth(const table::ChannelRecord& record) {
  if (description::Classify(record.symbol_rate) != description::ValueClass::kSymbolRate) {
    return kUsualWidth;
  }
  return std::int64_t{record.symbol_rate} * (100 + kRollOffPercent) / 100;
}

bool Drawn(std::int32_t frequency) {
  return description::Classify(frequency) == description::ValueClass::kFrequency &&
         frequency <= kHighestDrawn;
}

// A generous guess, in ems of the bold title font, of how wide `text` (UTF-8)
// is drawn: wide capitals count fully, so that the estimate errs wide.
double TitleEms(std::string_view text) {
  double ems = 0;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (unicode::IsContinuationByte(c)) {
      continue;  // inside a UTF-8 sequence
    }
    // Measured on DejaVu Sans Bold: W 1.1 em, M and m 1.05, capitals up to
    // 0.8, the rest up to 0.72; other scripts may reach a full em.
    ems += c == 'W'                           ? 1.12
           : c == 'M' || c == 'm' || c == 'w' ? 1.05
           : byte >= 0x80                     ? 1.0
           : c >= 'A' && c <= 'Z'             ? 0.84
           : c == ' '                         ? 0.35
                                              : 0.74;
  }
  return ems;
}

// The title as drawn, and its font size: the name (UTF-8 XML text) in
// smaller type when it is wide, shortened with an ellipsis when even the
// smallest is too wide.
std::pair<std::string, double> FitTitle(const std::string& name, double room) {
  double font = std::min(kTitleFont, room / std::max(1.0, TitleEms(name)));
  if (font >= kSmallestTitleFont) {
    return {name, font};
  }
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string shown = name;
  while (!shown.empty() && TitleEms(shown + ellipsis) * kSmallestTitleFont > room) {
    shown.resize(unicode::CharacterBoundary(shown, shown.size() - 1));
    if (std::size_t entity = shown.rfind('&');
        entity != std::string::npos && shown.find(';', entity) == std::string::npos) {
      shown.resize(entity);  // not inside "&amp;"
    }
  }
  return {shown + ellipsis, kSmallestTitleFont};
}

// Puts each block in the lowest lane where it overlaps nothing; returns the
// number of lanes. Blocks sorted by start: a lane that has ended before one
// block starts is free for every later block too.
int AssignLanes(std::vector<PlotBlock>& blocks) {
  using Busy = std::pair<std::int64_t, int>;  // where a lane's last block ends, the lane
  std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
  std::priority_queue<int, std::vector<int>, std::greater<>> free;
  int lanes = 0;
  for (PlotBlock& block : blocks) {
    while (!busy.empty() && busy.top().first <= block.low) {
      free.push(busy.top().second);
      busy.pop();
    }
    if (free.empty()) {
      block.lane = lanes++;
    } else {
      block.lane = free.top();
      free.pop();
    }
    busy.emplace(block.high, block.lane);
  }
  return std::max(1, lanes);
}

// Marks the blocks of channels that overlap another by more than a
// receiver copes with, by check's rule: both in the cable band at rates
// cable carries, on different frequencies. Blocks sorted by start. Blocks
// of one frequency and rate clash alike and never with each other, so the
// pairs are those of one block of each.
void MarkClashes(std::vector<PlotBlock>& blocks) {
  auto cable = [](const table::ChannelRecord& record) {
    return IsCableChannel(record.frequency, record.symbol_rate);
  };
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> first_of;  // -> in `kinds`
  std::vector<std::size_t> kinds;  // the first block of each frequency and rate, by start
  std::vector<std::size_t> kind_of(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const table::ChannelRecord& record = blocks[i].record;
    auto [found, added] =
        first_of.try_emplace({record.frequency, record.symbol_rate}, kinds.size());
    if (added) {
      kinds.push_back(i);
    }
    kind_of[i] = found->second;
  }
  std::vector<bool> clashing(kinds.size(), false);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const PlotBlock& first = blocks[kinds[i]];
    const table::ChannelRecord& a = first.record;
    for (std::size_t j = i + 1; j < kinds.size() && blocks[kinds[j]].low < first.high; ++j) {
      const table::ChannelRecord& b = blocks[kinds[j]].record;
      if (cable(a) && cable(b) && a.frequency != b.frequency &&
          OverlapOf(a.frequency, a.symbol_rate, b.frequency, b.symbol_rate) > kOverlapLimit) {
        clashing[i] = clashing[j] = true;
      }
    }
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    blocks[i].clashing = clashing[kind_of[i]];
  }
}

// The stretches covered by two blocks or more, from blocks sorted by start.
std::vector<std::pair<std::int64_t, std::int64_t>> Overlaps(const std::vector<PlotBlock>& blocks) {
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

// SVG text, element by element. Attribute values and content come escaped.
class Svg {
 public:
  using Attributes = std::initializer_list<std::pair<std::string_view, std::string>>;

  void Element(std::string_view name, Attributes attributes, std::string_view content = {}) {
    text_ += '<';
    text_ += name;
    for (const auto& [key, value] : attributes) {
      text_ += ' ';
      text_ += key;
      text_ += "=\"";
      text_ += value;
      text_ += '"';
    }
    if (content.empty()) {
      text_ += "/>\n";
      return;
    }
    text_ += '>';
    text_ += content;
    text_ += "</";
    text_ += name;
    text_ += ">\n";
  }
  void Raw(std::string_view text) { text_ += text; }
  std::string Take() && { return std::move(text_); }

 private:
  std::string text_;
};

// Maps kilohertz to the x coordinate of the band.
class Axis {
 public:
  Axis(std::int64_t low, std::int64_t high) : low_(low), high_(high) {}
  double X(std::int64_t khz) const {
    return kLeft +
           static_cast<double>(khz - low_) / static_cast<double>(high_ - low_) * (kRight - kLeft);
  }
  std::int64_t low() const { return low_; }
  std::int64_t high() const { return high_; }

 private:
  std::int64_t low_;
  std::int64_t high_;
};

void DrawBlocks(const PlotPlan& plan, const Axis& axis, Svg& svg) {
  svg.Element("rect", {{"x", Num(kLeft)},
                       {"y", Num(kBandTop)},
                       {"width", Num(kRight - kLeft)},
                       {"height", Num(kBandHeight)},
                       {"fill", kBandColour}});
  for (const auto& [from, to] : plan.overlaps) {
    double width = std::max(2.0, axis.X(to) - axis.X(from));
    svg.Element("rect", {{"x", Num(axis.X(from))},
                         {"y", Num(kBandTop)},
                         {"width", Num(width)},
                         {"height", Num(kBandHeight)},
                         {"fill", kOverlapColour},
                         {"fill-opacity", "0.35"}});
    svg.Element("rect", {{"class", "overlap"},
                         {"x", Num(axis.X(from))},
                         {"y", Num(kBandTop + kBandHeight + 2)},
                         {"width", Num(width)},
                         {"height", "6"},
                         {"fill", kOverlapColour}});
  }
  double lane_height = kBandHeight / plan.lanes;
  // Lanes 1 px apart where there is room; many lanes get a share of theirs,
  // and a height that one decimal still shows.
  double gap = std::min(2.0, lane_height / 4);
  double height = std::max(kLeastHeight, lane_height - gap);
  for (const PlotBlock& block : plan.blocks) {
    const Swatch& swatch = SwatchOf(block.record.constellation_code);
    double left = axis.X(block.low);
    double width = std::max(1.0, axis.X(block.high) - left);
    double top = kBandTop + kBandHeight - lane_height * (block.lane + 1);
    svg.Element("rect", {{"class", "channel"},
                         {"x", Num(left)},
                         {"y", Num(top + gap / 2)},
                         {"width", Num(width)},
                         {"height", Num(height)},
                         {"fill", swatch.fill},
                         {"stroke", "#ffffff"},
                         {"stroke-width", "0.5"}});
    if (block.clashing) {
      svg.Element("rect", {{"class", "clashing"},
                           {"x", Num(left)},
                           {"y", Num(top + gap / 2)},
                           {"width", Num(width)},
                           {"height", Num(height)},
                           {"fill", "none"},
                           {"stroke", kOverlapColour},
                           {"stroke-width", "2"}});
    }
    double font = std::min({11.0, width * 0.8, lane_height * 0.6});
    if (font >= 4) {
      // Upright text would not fit an 8 MHz block in a wide band: turn it.
      svg.Element("text",
                  {{"transform", "translate(" + Num(left + width / 2) + "," +
                                     Num(top + lane_height / 2) + ") rotate(-90)"},
                   {"text-anchor", "middle"},
                   {"dy", "0.35em"},
                   {"font-size", Num(font)},
                   {"fill", swatch.ink}},
                  std::to_string(block.record.index));
    }
  }
}

// A mark at the band's edge `x` for the records whose frequency lies
// beyond it, with their indexes and frequencies in its tooltip.
void DrawOutOfRange(const std::vector<table::ChannelRecord>& records, double x, Svg& svg) {
  if (records.empty()) {
    return;
  }
  constexpr std::size_t kListed = 8;
  std::string tip;
  for (std::size_t k = 0; k < records.size() && k < kListed; ++k) {
    tip += (k == 0 ? "record " : ", record ") + std::to_string(records[k].index) + " at " +
           std::to_string(records[k].frequency) + " kHz";
  }
  if (records.size() > kListed) {
    tip += " and " + std::to_string(records.size() - kListed) + " more";
  }
  double tip_x = x == kLeft ? x - 14 : x + 14;
  double y = kBandTop + kBandHeight / 2;
  svg.Raw("<g class=\"out-of-range\"><title>" + tip + "</title>\n");
  svg.Element("polygon", {{"points", Num(x) + "," + Num(y - 10) + " " + Num(tip_x) + "," + Num(y) +
                                         " " + Num(x) + "," + Num(y + 10)},
                          {"fill", kOutOfRangeColour}});
  svg.Element("text",
              {{"x", Num((x + tip_x) / 2)},
               {"y", Num(y + 26)},
               {"font-size", "12"},
               {"text-anchor", "middle"},
               {"fill", kOutOfRangeColour}},
              std::to_string(records.size()));
  svg.Raw("</g>\n");
}

void DrawAxis(const PlotPlan& plan, const Axis& axis, Svg& svg) {
  svg.Element("line", {{"x1", Num(kLeft)},
                       {"y1", Num(kAxisY)},
                       {"x2", Num(kRight)},
                       {"y2", Num(kAxisY)},
                       {"stroke", "#000000"}});
  for (std::int64_t tick : plan.ticks) {
    svg.Element("line", {{"x1", Num(axis.X(tick))},
                         {"y1", Num(kAxisY)},
                         {"x2", Num(axis.X(tick))},
                         {"y2", Num(kAxisY + 6)},
                         {"stroke", "#000000"}});
    svg.Element("text",
                {{"x", Num(axis.X(tick))},
                 {"y", Num(kAxisY + 22)},
                 {"font-size", "13"},
                 {"text-anchor", "middle"}},
                Megahertz(tick));
  }
  svg.Element(
      "text",
      {{"x", Num(kRight)}, {"y", Num(kAxisY + 42)}, {"font-size", "13"}, {"text-anchor", "end"}},
      "frequency (MHz)");
}

void DrawLegend(Svg& svg) {
  const double y = kPlotHeight - 36;
  svg.Element("text", {{"x", Num(kLeft)}, {"y", Num(y + 12)}, {"font-size", "13"}},
              "Constellation:");
  double x = kLeft + 100;
  auto entry = [&](const char* fill, const std::string& label, const char* opacity,
                   bool outline = false) {
    svg.Element("rect", {{"x", Num(x)},
                         {"y", Num(y)},
                         {"width", "16"},
                         {"height", "16"},
                         {"fill", fill},
                         {"fill-opacity", opacity},
                         {"stroke", outline ? kOverlapColour : "#666666"},
                         {"stroke-width", outline ? "2" : "0.5"}});
    svg.Element("text", {{"x", Num(x + 22)}, {"y", Num(y + 12)}, {"font-size", "13"}}, label);
    x += 36 + 8 * static_cast<double>(label.size());
  };
  for (const Swatch& swatch : kSwatches) {
    entry(swatch.fill, std::to_string(swatch.size) + "-QAM", "1");
  }
  entry(kOtherSwatch.fill, "other code", "1");
  x += 24;
  entry(kOverlapColour, "overlap", "1");
  entry("#ffffff", "clashing", "1", true);
  entry(kBandColour, "gap", "1");
  entry(kOutOfRangeColour, "out of range", "1");
}

}  // namespace

PlotPlan PlanPlot(const table::DecodedTable& table) {
  PlotPlan plan;
  for (std::size_t position = 0; position < table.records.size(); ++position) {
    const table::ChannelRecord& record = table.records[position];
    if (record.frequency == 0) {
      ++plan.without_frequency;
    } else if (!Drawn(record.frequency)) {
      (record.frequency < kHighestDrawn ? plan.below : plan.above).push_back(record);
    } else {
      std::int64_t width = OccupiedWidth(record);
      std::int64_t low = record.frequency - width / 2;
      plan.blocks.push_back({low, low + width, 0, record, false, position});
    }
  }
  std::stable_sort(plan.blocks.begin(), plan.blocks.end(),
                   [](const PlotBlock& a, const PlotBlock& b) { return a.low < b.low; });
  plan.lanes = AssignLanes(plan.blocks);
  MarkClashes(plan.blocks);
  plan.overlaps = Overlaps(plan.blocks);

  std::int64_t low = 47000;  // an empty plan shows the usual cable band
  std::int64_t high = 862000;
  if (!plan.blocks.empty()) {
    low = plan.blocks.front().low;
    high = std::max_element(plan.blocks.begin(), plan.blocks.end(),
                            [](const PlotBlock& a, const PlotBlock& b) { return a.high < b.high; })
               ->high;
  }
  std::int64_t margin = std::max<std::int64_t>((high - low) / 50, 1000);
  plan.axis_low = low - margin;
  plan.axis_high = high + margin;
  std::int64_t step = TickStep(plan.axis_high - plan.axis_low);
  std::int64_t first = plan.axis_low >= 0 ? (plan.axis_low + step - 1) / step * step : 0;
  for (std::int64_t tick = first; tick <= plan.axis_high; tick += step) {
    plan.ticks.push_back(tick);
  }
  return plan;
}

std::string DrawPlot(const PlotPlan& plan, std::string_view name) {
  std::string subtitle =
      std::to_string(plan.blocks.size()) + (plan.blocks.size() == 1 ? " channel" : " channels");
  if (!plan.blocks.empty()) {
    auto [lowest, highest] = std::minmax_element(plan.blocks.begin(), plan.blocks.end(),
                                                 [](const PlotBlock& a, const PlotBlock& b) {
                                                   return a.record.frequency < b.record.frequency;
                                                 });
    subtitle += lowest->record.frequency == highest->record.frequency
                    ? " at " + Megahertz(lowest->record.frequency) + " MHz"
                    : " from " + Megahertz(lowest->record.frequency) + " to " +
                          Megahertz(highest->record.frequency) + " MHz";
  }
  if (std::size_t outside = plan.below.size() + plan.above.size(); outside > 0) {
    subtitle += "; " + std::to_string(outside) +
                (outside == 1 ? " record out of range is marked at the edge"
                              : " records out of range are marked at the edge");
  }
  if (plan.without_frequency > 0) {
    subtitle += "; " + std::to_string(plan.without_frequency) +
                (plan.without_frequency == 1 ? " record without a frequency is not drawn"
                                             : " records without a frequency are not drawn");
  }
  Axis axis(plan.axis_low, plan.axis_high);

  Svg svg;
  std::string size[] = {std::to_string(kPlotWidth), std::to_string(kPlotHeight)};
  svg.Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size[0] + "\" height=\"" +
          size[1] + "\" viewBox=\"0 0 " + size[0] + " " + size[1] +
          "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n");
  std::string shown = EscapeXml(Printable(name));
  svg.Element("title", {}, shown);
  svg.Element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
  auto [title, title_font] = FitTitle(shown, kRight - kLeft);
  svg.Element("text",
              {{"x", Num(kLeft)},
               {"y", "38"},
               {"font-size", Num(title_font)},
               {"font-weight", "bold"},
               {"xml:space", "preserve"}},  // a name's inner blanks stay as they are
              title);
  svg.Element("text", {{"x", Num(kLeft)}, {"y", "64"}, {"font-size", "14"}, {"fill", "#444444"}},
              subtitle);
  DrawBlocks(plan, axis, svg);
  DrawOutOfRange(plan.below, kLeft, svg);
  DrawOutOfRange(plan.above, kRight, svg);
  DrawAxis(plan, axis, svg);
  DrawLegend(svg);
  svg.Raw("</svg>\n");
  return std::move(svg).Take();
}

bool ShowsNoChannel(const PlotPlan& plan, const table::DecodedTable& table) {
  return !table.records.empty() && plan.blocks.empty() && plan.below.empty() && plan.above.empty();
}

std::string PlotTable(const table::DecodedTable& table) {
  return DrawPlot(PlanPlot(table), table.name);
}

}  // namespace chantab::analysis
