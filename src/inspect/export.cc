#include "inspect/export.h"

#include "analysis/export.h"
#include "analysis/text.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::ExportTable;
using analysis::Printable;
using analysis::ScanExport;
using analysis::ScanFormat;

int RunExport(Invocation& call) {
  if (call.operands.size() > 1) {
    return UsageFault("export", "more than one table given", call.err);
  }
  ScanFormat format = ScanFormat::kDvbv5;
  if (call.Has("format")) {
    const std::string& name = call.Value("format");
    if (name == "channel") {
      format = ScanFormat::kChannel;
    } else if (name != "dvbv5") {
      return UsageFault("export", "--format is dvbv5 or channel, not '" + Printable(name) + "'",
                        call.err);
    }
  }
  std::string path = TablePath(call);
  std::optional<table::DecodedTable> table = LoadRecords(call, path);
  if (!table) {
    return kExitProblems;
  }
  ScanExport exported = ExportTable(*table, format);
  for (const std::string& warning : exported.warnings) {
    Warn(call.err, Printable(path), warning);
  }
  // A scan table without a channel makes a tuner scan nothing: no success.
  if (exported.channels == 0) {
    Complain(call.err, "export",
             "no record of " + Printable(path) + " is a channel, so no scan table is written");
    return kExitProblems;
  }
  call.out << exported.text;
  return kExitOk;
}

}  // namespace chantab::inspect
