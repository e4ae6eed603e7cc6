#include "inspect/format.h"

#include "analysis/format.h"
#include "analysis/text.h"
#include "inspect/files.h"

namespace chantab::inspect {

using analysis::FormatDescription;
using analysis::FormatLayout;
using analysis::FormatResult;
using analysis::Layout;
using analysis::Printable;

int RunFormat(Invocation& call) {
  return RunFormatWith(call, FormatLayout);
}

int RunFormatWith(Invocation& call, Layout layout) {
  if (std::optional<int> fault = DescriptionOperandsFault("format", call)) {
    return *fault;
  }
  const bool check = call.Has("check");
  const bool in_place = call.Has("in-place");
  if (check && in_place) {
    return UsageFault("format", "--check and --in-place exclude each other", call.err);
  }
  if (in_place && std::count(call.operands.begin(), call.operands.end(), "-") > 0) {
    return UsageFault("format", "--in-place cannot write standard input (\"-\")", call.err);
  }
  if (check) {
    // As diff(1): 1 is an answer, "would change", and trouble is 2.
    call.failure_status = kExitTrouble;
  }
  bool failed = false;  // a file could not be read, formatted or written
  bool would_change = false;
  for (const std::string& path : call.operands) {
    std::optional<platform::FileStamp> stamp;
    std::optional<std::string> bytes = ReadInput(call, path, &stamp);
    if (!bytes) {
      failed = true;
      continue;
    }
    FormatResult result = FormatDescription(*bytes, layout);
    if (result.verdict == FormatResult::Verdict::kRefused) {
      Complain(call.err, Printable(path),
               "left as it is: chantab would compile the new layout differently "
               "(a fault of format: please report it)");
      failed = true;
    }
    const bool changes = result.verdict == FormatResult::Verdict::kChanged;
    if (check) {
      if (changes) {
        call.out << Printable(path) << "\n";
        would_change = true;
      }
    } else if (in_place) {
      if (changes && !(stamp ? ReplaceRead(call, path, *stamp, result.bytes, "formatted")
                             : WriteOutput(call, path, result.bytes))) {
        failed = true;
      }
    } else {
      call.out << result.bytes;
    }
  }
  if (check) {
    return failed ? kExitTrouble : would_change ? kExitProblems : kExitOk;
  }
  return failed ? kExitProblems : kExitOk;
}

}  // namespace chantab::inspect
