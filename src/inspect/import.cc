#include "inspect/import.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "description/classify.h"
#include "description/line_reader.h"
#include "description/line_rules.h"
#include "inspect/common.h"
#include "table/constellation.h"
#include "table/format.h"

namespace chantab::inspect {
namespace {

using description::Trim;

constexpr std::string_view kCableSystem = "DVBC/ANNEX_A";
constexpr std::size_t kShownText = 160;  // keeps a comment line inside a comment's reach

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!(text = Trim(text)).empty()) {
    std::size_t end = 0;
    while (end < text.size() && !description::IsBlank(text[end])) {
      ++end;
    }
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `prefix` is given in capitals.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char wanted, char c) { return wanted == UpperCase(c); });
}

// A value the table cannot carry, or the value in its table unit.
struct Converted {
  std::optional<std::int32_t> value;
  std::string why;
};

// `text`, a count of units, in thousands of units from `low` to `high`. Exact
// integer arithmetic: a count that is no whole number of thousands is refused.
Converted Thousands(std::string_view text, std::string_view what, std::string_view unit,
                    std::int64_t low, std::int64_t high) {
  std::string shown = std::string(what) + " " + Printable(text.substr(0, 40));
  constexpr std::size_t kMaxDigits = 15;  // far past any range, and no overflow
  bool digits = !text.empty() && text.size() <= kMaxDigits &&
                text.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) {
    return {std::nullopt, shown + " is not a whole number"};
  }
  std::int64_t count = 0;
  for (char c : text) {
    count = count * 10 + (c - '0');
  }
  if (count % 1000 != 0) {
    return {std::nullopt, shown + " is not a whole number of k" + std::string(unit)};
  }
  if (count / 1000 < low || count / 1000 > high) {
    return {std::nullopt, shown + " is outside " + std::to_string(low) + " to " +
                              std::to_string(high) + " k" + std::string(unit)};
  }
  return {static_cast<std::int32_t>(count / 1000), {}};
}

Converted Frequency(std::string_view hertz) {
  return Thousands(hertz, "frequency", "Hz", description::kMinFrequency, 2147483647);
}

Converted SymbolRate(std::string_view symbols) {
  return Thousands(symbols, "symbol rate", "S/s", description::kMinSymbolRate,
                   description::kMaxSymbolRate);
}

// "QAM/256" or "QAM256" as the constellation size 256.
Converted Constellation(std::string_view modulation) {
  std::string shown = "modulation " + Printable(modulation.substr(0, 40));
  std::string_view size = modulation;
  if (StartsWithIgnoringCase(size, "QAM")) {
    size.remove_prefix(3);
    if (!size.empty() && (size.front() == '/' || size.front() == '_')) {
      size.remove_prefix(1);
    }
  }
  if (StartsWithIgnoringCase(size, "AUTO") && size.size() == 4) {
    return {std::nullopt, shown + " leaves the constellation open"};
  }
  std::int32_t value = 0;
  bool digits = !size.empty() && size.size() <= 3 &&
                size.find_first_not_of("0123456789") == std::string_view::npos;
  for (char c : digits ? size : std::string_view()) {
    value = value * 10 + (c - '0');
  }
  if (size == modulation || !digits || !table::ConstellationCode(value)) {
    return {std::nullopt, shown + " has no constellation size of 16 to 256"};
  }
  return {value, {}};
}

struct Field {
  std::string value;
  std::uint64_t line;
};

// A "[...]" block of KEY = VALUE lines.
struct Block {
  std::uint64_t line = 0;
  std::map<std::string, Field, std::less<>> fields;
};

class ScanReader {
 public:
  explicit ScanReader(std::string file) { scan_.file = std::move(file); }

  void Take(std::uint64_t number, std::string_view line) {
    line = Trim(line);
    if (line.empty()) {
      return;
    }
    if (line.front() == '#') {
      TakeComment(line);
      return;
    }
    if (line.front() == '[') {
      FinishBlock();
      block_.emplace();
      block_->line = number;
      return;
    }
    std::string_view content = Trim(line.substr(0, line.find('#')));
    std::size_t equals = content.find('=');
    if (block_ && equals != std::string_view::npos) {
      std::string key(Trim(content.substr(0, equals)));
      block_->fields[key] = {std::string(Trim(content.substr(equals + 1))), number};
      return;
    }
    FinishBlock();
    TakeEntryLine(number, content);
  }

  ScanTable Finish() && {
    FinishBlock();
    return std::move(scan_);
  }

 private:
  void TakeComment(std::string_view line) {
    std::string_view text = Trim(line.substr(std::min(line.find_first_not_of('#'), line.size())));
    constexpr std::string_view kProvider = "LOCATION AND PROVIDER";
    if (!provider_seen_ && StartsWithIgnoringCase(text, kProvider)) {
      std::size_t colon = text.find(':');
      if (colon != std::string_view::npos && !Trim(text.substr(colon + 1)).empty()) {
        scan_.title = Trim(text.substr(colon + 1));
        provider_seen_ = true;
        return;
      }
    }
    bool has_word = false;
    for (char c : text) {
      has_word =
          has_word || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    if (scan_.title.empty() && has_word) {
      scan_.title = text;
    }
  }

  void Skip(std::uint64_t line, std::string_view why) {
    scan_.warnings.push_back(scan_.file + ":" + std::to_string(line) +
                             ": warning: entry skipped: " + std::string(why));
  }

  // Adds the channel, or skips the entry at the first value it cannot carry.
  void Add(std::uint64_t line, std::initializer_list<std::pair<Converted, std::uint64_t>> values) {
    std::int32_t parts[3] = {};
    int k = 0;
    for (const auto& [converted, place] : values) {
      if (!converted.value) {
        Skip(place == 0 ? line : place, converted.why);
        return;
      }
      parts[k++] = *converted.value;
    }
    scan_.channels.push_back({parts[0], parts[1], parts[2]});
  }

  void FinishBlock() {
    if (!block_) {
      return;
    }
    Block block = std::move(*block_);
    block_.reset();
    auto system = block.fields.find("DELIVERY_SYSTEM");
    if (system == block.fields.end()) {
      Skip(block.line, "no DELIVERY_SYSTEM");
      return;
    }
    if (system->second.value != kCableSystem) {
      Skip(system->second.line, "delivery system " + Printable(system->second.value.substr(0, 40)) +
                                    " is not DVB-C (" + std::string(kCableSystem) + ")");
      return;
    }
    for (std::string_view key : {"FREQUENCY", "SYMBOL_RATE", "MODULATION"}) {
      if (block.fields.find(key) == block.fields.end()) {
        Skip(block.line, "no " + std::string(key));
        return;
      }
    }
    const Field& frequency = block.fields.find("FREQUENCY")->second;
    const Field& symbol_rate = block.fields.find("SYMBOL_RATE")->second;
    const Field& modulation = block.fields.find("MODULATION")->second;
    Add(block.line, {{Frequency(frequency.value), frequency.line},
                     {SymbolRate(symbol_rate.value), symbol_rate.line},
                     {Constellation(modulation.value), modulation.line}});
  }

  // One-line entries: "C FREQUENCY SYMBOL_RATE FEC MODULATION".
  void TakeEntryLine(std::uint64_t number, std::string_view content) {
    std::vector<std::string_view> words = Words(content);
    if (words.front() != "C") {
      std::string why(1, '"');
      why += Printable(words.front().substr(0, 40));
      why += "\" entries are not DVB-C";
      Skip(number, why);
      return;
    }
    if (words.size() < 5) {
      Skip(number, "a C entry needs frequency, symbol rate, FEC and modulation");
      return;
    }
    Add(number,
        {{Frequency(words[1]), 0}, {SymbolRate(words[2]), 0}, {Constellation(words[4]), 0}});
  }

  ScanTable scan_;
  std::optional<Block> block_;
  bool provider_seen_ = false;
};

std::string_view BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ScanTable ReadScanTable(std::string file, std::string_view text) {
  StringSource source(text);
  description::LineReader reader(source);
  ScanReader scan(std::move(file));
  do {
    description::Line line = reader.ReadLine();
    scan.Take(line.number, line.text);
  } while (!reader.AtEnd());
  return std::move(scan).Finish();
}

std::string TableNameFor(const ScanTable& scan) {
  std::string name(scan.title.empty() ? BaseName(scan.file) : std::string_view(scan.title));
  for (char& c : name) {
    if (c == ';') {
      c = ',';
    } else if (description::IsBlank(c)) {
      c = ' ';
    }
  }
  if (name.size() > table::kMaxNameLength) {
    std::size_t cut = table::kMaxNameLength;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
      --cut;  // not inside a UTF-8 sequence
    }
    name.resize(cut);
  }
  name = std::string(Trim(name));
  return name.empty() ? "Imported channels" : name;
}

std::string DescribeScans(std::string_view name, const std::vector<ScanTable>& scans) {
  std::string text =
      "; Cable channels imported by chantab-inspect.\n"
      "; Each line: frequency (kHz), symbol rate (kS/s), constellation size.\n"
      "NAME = " +
      std::string(name) + "\n";
  for (const ScanTable& scan : scans) {
    text += "\n; " + Printable(std::string_view(scan.file).substr(0, kShownText)) + ": " +
            std::to_string(scan.channels.size()) +
            (scan.channels.size() == 1 ? " channel\n" : " channels\n");
    for (const ScanChannel& channel : scan.channels) {
      text += std::to_string(channel.frequency) + ", " + std::to_string(channel.symbol_rate) +
              ", " + std::to_string(channel.constellation) + "\n";
    }
  }
  return text;
}

}  // namespace chantab::inspect
