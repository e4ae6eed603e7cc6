/*
 * Writes a decoded table as text for the DVB tools, beginning with a comment that holds the table
 * name. ExportTable takes the records in order: Unfit rejects those that the format cannot carry,
 * and Channel writes the others. Beside this it keeps the index that import would count to, in
 * order to warn where a record's own index would be lost. Channel does no checks of its own, so
 * Unfit has to run first.
 */
#include "analysis/export.h"

#include <cstdint>
#include <optional>

#include "analysis/dump.h"
#include "analysis/import.h"
#include "analysis/names.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/classify.h"
#include "table/constellation.h"
#include "table/format.h"

namespace chantab::analysis {
namespace {

using description::Classify;
using description::ValueClass;

// Why no channel of `format` can carry `record`, or nullopt when one can.
std::optional<std::string> Unfit(const table::ChannelRecord& record, ScanFormat format) {
  // Tested before the range, so that a record without a frequency gets its own wording.
  if (record.frequency == 0) {
    return "has no frequency";
  }
  if (record.frequency < description::kMinFrequency || record.frequency > MaxFrequency(format)) {
    return "has frequency " + std::to_string(record.frequency) + " kHz, outside the " +
           std::to_string(description::kMinFrequency) + " to " +
           std::to_string(MaxFrequency(format)) + " kHz of the " +
           (format == ScanFormat::kDvbv5 ? "dvbv5" : "channel") + " format";
  }
  if (Classify(record.symbol_rate) != ValueClass::kSymbolRate) {
    return "has symbol rate " + std::to_string(record.symbol_rate) +
           " kS/s, which no description sets";
  }
  // A size of 0 marks a code without a constellation; let through, it would be written as QAM0.
  if (table::ConstellationSize(record.constellation_code) == 0) {
    return "has constellation code " + std::to_string(record.constellation_code) +
           ", which is no constellation size";
  }
  return std::nullopt;
}

std::string Channel(const table::ChannelRecord& record, ScanFormat format) {
  // Widened before multiplying: 4294967 kHz is 4294967000 Hz, more than 32 signed bits hold.
  std::string hertz = std::to_string(std::int64_t{record.frequency} * 1000);
  std::string symbols = std::to_string(std::int64_t{record.symbol_rate} * 1000);
  std::string size = std::to_string(table::ConstellationSize(record.constellation_code));
  if (format == ScanFormat::kChannel) {
    return "C " + hertz + " " + symbols + " NONE QAM" + size + "\n";
  }
  return "[index " + std::to_string(record.index) +
         "]\n"
         "\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n"
         "\tFREQUENCY = " +
         hertz +
         "\n"
         "\tSYMBOL_RATE = " +
         symbols +
         "\n"
         "\tINNER_FEC = NONE\n"
         "\tMODULATION = QAM/" +
         size +
         "\n"
         "\tINVERSION = AUTO\n"
         "\n";
}

}  // namespace

// The largest whole kHz whose hertz still fit: 4294967000 is within 4294967295 and 2147483000
// within 2147483647, while one kHz more passes either limit.
std::int32_t MaxFrequency(ScanFormat format) {
  // DVBv5 files hold a 32-bit count of hertz; the DVB tools write the
  // one-line format's as a signed one, so a larger one comes back negative.
  return format == ScanFormat::kDvbv5 ? 4294967 : 2147483;
}

ScanExport ExportTable(const table::DecodedTable& table, ScanFormat format) {
  ScanExport result;
  result.text = "# " + std::string(kNameLabel) + " " + InQuotes(table.name) + "\n";
  std::int32_t next_index = 0;  // the index import gives a channel without its own
  for (std::size_t k = 0; k < table.records.size(); ++k) {
    const table::ChannelRecord& record = table.records[k];
    std::string which =
        "record " + std::to_string(k) + " (index " + std::to_string(record.index) + ")";
    if (std::optional<std::string> why = Unfit(record, format)) {
      result.warnings.push_back(which + " " + *why + ": skipped");
      // A skipped record leaves next_index alone, since import gets no channel for it.
      continue;
    }
    // import follows the count where no description line could set the index.
    if (format == ScanFormat::kDvbv5 && record.index != next_index && !SetByALine(record.index)) {
      result.warnings.push_back(which +
                                " has an index that no description line sets (only below 1000 and "
                                "no constellation size): import gives the channel index " +
                                std::to_string(next_index));
      // Counts on from the index import gives, not from the record's: if the indexes begin 1000,
      // 1001, import gives 0 and 1, and both records get a warning.
      next_index = table::NextIndex(next_index);
    } else {
      next_index = table::NextIndex(record.index);
    }
    result.text += Channel(record, format);
    ++result.channels;
  }
  return result;
}

}  // namespace chantab::analysis
