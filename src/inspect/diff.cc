#include "inspect/diff.h"

#include "analysis/channel_diff.h"
#include "analysis/diff.h"
#include "inspect/files.h"
#include "table/decoder.h"

namespace chantab::inspect {
using analysis::DiffAsJson;
using analysis::DiffTableBytes;
using analysis::FormatDiff;
using analysis::TableDiff;

namespace {

constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = kExitTrouble;

}  // namespace

int RunDiff(Invocation& call) {
  if (call.operands.size() != 2) {
    UsageFault("diff", "two files are needed, OLD and NEW", call.err);
    return kTrouble;
  }
  if (call.operands[0] == "-" && call.operands[1] == "-") {
    UsageFault("diff", "standard input can be only one of OLD and NEW", call.err);
    return kTrouble;
  }
  std::optional<std::string> before = ReadTable(call, call.operands[0]);
  if (!before) {
    return kTrouble;
  }
  std::optional<std::string> after = ReadTable(call, call.operands[1]);
  if (!after) {
    return kTrouble;
  }
  if (call.Has("channels")) {
    analysis::ChannelDiff channels = analysis::DiffChannels(table::DecodeTable(*before).records,
                                                            table::DecodeTable(*after).records);
    call.out << (call.Has("json") ? analysis::ChannelDiffAsJson(channels)
                                  : analysis::FormatChannelDiff(channels));
    return channels.same() ? kSame : kDifferent;
  }
  TableDiff diff = DiffTableBytes(*before, *after);
  call.out << (call.Has("json") ? DiffAsJson(diff) : FormatDiff(diff));
  return diff.same() ? kSame : kDifferent;
}

}  // namespace chantab::inspect
