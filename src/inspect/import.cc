#include "inspect/import.h"

#include "analysis/import.h"
#include "analysis/names.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::DescribeScans;
using analysis::ImportedDescription;
using analysis::ImportName;
using analysis::NameFault;
using analysis::NameLineFault;
using analysis::NearestLineName;
using analysis::ReadScanTable;
using analysis::ScanTable;
using analysis::TableNameFor;

int RunImport(Invocation& call) {
  if (call.operands.empty()) {
    return UsageFault("import", "no scan table given", call.err);
  }
  if (call.Has("name")) {
    // A trailing blank is kept by a zero byte after it, where that fits.
    const std::string& name = call.Value("name");
    std::optional<NameFault> fault = NameLineFault(name);
    if (fault &&
        !(fault->kind == NameFault::Kind::kTrailingBlank && NearestLineName(name) == name)) {
      return UsageFault("import", "--name: " + fault->reason, call.err);
    }
  }
  std::vector<ScanTable> scans;
  for (const std::string& path : call.operands) {
    std::optional<std::string> text = ReadInput(call, path);
    if (!text) {
      return kExitProblems;
    }
    scans.push_back(ReadScanTable(path, *text));
    for (const std::string& warning : scans.back().warnings) {
      call.err << warning << "\n";
    }
  }
  if (std::all_of(scans.begin(), scans.end(),
                  [](const ScanTable& scan) { return scan.channels.empty(); })) {
    Complain(call.err, "import", "no DVB-C channel came through, so no description is written");
    return kExitProblems;
  }
  std::string name = call.Value("name");
  if (!call.Has("name")) {
    ImportName chosen = TableNameFor(scans.front());
    if (chosen.warning) {
      call.err << *chosen.warning << "\n";
    }
    name = chosen.name;
  }
  ImportedDescription description = DescribeScans(name, scans);
  for (const std::string& warning : description.warnings) {
    call.err << warning << "\n";
  }
  call.out << description.text;
  return kExitOk;
}

}  // namespace chantab::inspect
