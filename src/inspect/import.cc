#include "inspect/import.h"

#include "analysis/import.h"
#include "analysis/merge.h"
#include "analysis/names.h"
#include "analysis/text.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::DescribeScans;
using analysis::ImportedDescription;
using analysis::ImportName;
using analysis::MergeEvent;
using analysis::MergeOptions;
using analysis::MergeResult;
using analysis::MergeScans;
using analysis::NameFault;
using analysis::NameLineFault;
using analysis::NearestLineName;
using analysis::ReadScanTable;
using analysis::ScanTable;
using analysis::TableNameFor;

namespace {

// import --into LINEUP: the scans merged into a line-up.
int RunMerge(Invocation& call, const std::vector<ScanTable>& scans) {
  const std::string& path = call.Value("into");
  std::optional<platform::FileStamp> stamp;
  std::optional<std::string> lineup = ReadInput(call, path, &stamp);
  if (!lineup) {
    return kExitProblems;
  }
  MergeOptions options;
  options.drop_missing = call.Has("drop-missing");
  MergeResult merged = MergeScans(*lineup, scans, options);
  if (!merged.text) {
    Complain(call.err, analysis::Printable(path), merged.refusal);
    return kExitProblems;
  }
  for (const MergeEvent& event : merged.events) {
    Complain(call.err, analysis::Printable(path), event.text);
  }
  if (!call.Has("in-place")) {
    call.out << *merged.text;
    return kExitOk;
  }
  if (*merged.text == *lineup) {
    return kExitOk;
  }
  return (stamp ? ReplaceRead(call, path, *stamp, *merged.text, "merged")
                : WriteOutput(call, path, *merged.text))
             ? kExitOk
             : kExitProblems;
}

}  // namespace

int RunImport(Invocation& call) {
  if (call.operands.empty()) {
    return UsageFault("import", "no scan table given", call.err);
  }
  const bool into = call.Has("into");
  if (!into && (call.Has("in-place") || call.Has("drop-missing"))) {
    return UsageFault("import",
                      std::string(call.Has("in-place") ? "--in-place" : "--drop-missing") +
                          " needs --into LINEUP",
                      call.err);
  }
  if (into && call.Has("name")) {
    return UsageFault("import", "--name and --into exclude each other: the line-up keeps its name",
                      call.err);
  }
  if (into && call.Has("in-place") && call.Value("into") == "-") {
    return UsageFault("import", "--in-place cannot write standard input (\"-\")", call.err);
  }
  if (into && call.Value("into") == "-" &&
      std::count(call.operands.begin(), call.operands.end(), "-") > 0) {
    return UsageFault("import", "standard input can be only one of LINEUP and the scans", call.err);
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
  if (into) {
    return RunMerge(call, scans);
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
