#include "inspect/dump.h"

#include "analysis/dump.h"
#include "analysis/text.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::DescribeTable;
using analysis::InexpressibleParts;
using analysis::ListTable;
using analysis::Printable;
using analysis::ReadBackNotes;
using analysis::TableAsJson;

int RunDump(Invocation& call) {
  if (call.operands.size() > 1) {
    return UsageFault("dump", "more than one table given", call.err);
  }
  if (call.Has("listing") && call.Has("json")) {
    return UsageFault("dump", "--listing and --json exclude each other", call.err);
  }
  std::string path = TablePath(call);
  if (call.Has("listing") || call.Has("json")) {
    // Any table of whole records can be listed; stray bytes are only noted.
    std::optional<table::DecodedTable> table = LoadRecords(call, path);
    if (!table) {
      return kExitProblems;
    }
    for (const std::string& note : ReadBackNotes(*table)) {
      Warn(call.err, Printable(path), note);
    }
    call.out << (call.Has("json") ? TableAsJson(*table) : ListTable(*table));
    return kExitOk;
  }
  std::optional<table::DecodedTable> table = LoadTable(call, path);
  if (!table) {
    return kExitProblems;
  }
  std::vector<std::string> problems = InexpressibleParts(*table);
  for (const std::string& problem : problems) {
    Complain(call.err, Printable(path), problem);
  }
  if (!problems.empty()) {
    return kExitProblems;
  }
  call.out << DescribeTable(*table, path == "-" ? "standard input" : path);
  return kExitOk;
}

}  // namespace chantab::inspect
