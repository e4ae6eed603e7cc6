// The page's module: chantab and chantab-inspect, run on an in-memory host.
// What the page calls (createChantab() resolves to `Module`):
//
//   Module.invoke(program: "chantab" | "chantab-inspect", args: string[],
//                 files: {[name: string]: Uint8Array}, stdin: Uint8Array)
//     -> {status: number, stdout: Uint8Array, stderr: Uint8Array,
//         files: {[name: string]: Uint8Array}}
//     One run of the program, as on the command line: `args` after the
//     program's name, `files` the working directory before the run,
//     `result.files` the working directory after it (Tavro.dat when written).
//     Names may hold folders ("a/b.txt"); a leading "/" means the working
//     directory. Nothing else reaches the run: no environment, no terminal.
//
//   Module.isTable(bytes: Uint8Array) -> boolean
//     Whether the companion's commands read `bytes` as a table file rather
//     than as a description (the rule every TABLE operand goes by).
//
//   Module.plans() -> string, JSON of [{name: string, title: string}]
//     The channel plans that analyse can check frequencies against.
//
//   Module.analyse(description: Uint8Array, plan?: string | null)
//       -> string, JSON of
//     `plan`, one of plans()'s names, is the channel plan for a description
//     that names none in a comment ("; chantab-plan: NAME"); omitted, null
//     or "": none. Another name throws a TypeError.
//     {status: number,           chantab's exit status on this description
//      message: string,          what chantab prints on stopping ("" if none)
//      tableSize: number | null, bytes of the Tavro.dat chantab leaves;
//                                null: it creates none (an old one stays)
//      summary: [string],        what the line-up holds, as check --summary
//                                gives it but the name ("records: 44", ...);
//                                empty unless chantab compiles the file
//      name: string | null,      the table name, as check finds it: as it
//                                is when UTF-8, else its bytes as Latin-1
//      name_hex?: string,        then also its bytes in hexadecimal
//      shownName: string | null, the name in quotes as check's messages
//                                show it (\xNN for a control or stray byte)
//      records: number,          records chantab writes
//      stopLine: number | null,  the line chantab stops on (check's error
//                                there); null when it compiles the file
//      plan: string | null,      the channel plan frequencies were checked
//                                against: the file's own or `plan`
//      diagnostics: [{line, column, length, severity: "error" | "warning",
//                     code: string,  check's stable kind ("repeated-index")
//                     text,
//                     fix?: {title: string,  names the token and the line
//                            edits: [{line, column, length, text}]},
//                                replace bytes [column, column + length) of
//                                the line by text; a length past the line's
//                                bytes takes its LF too (the line removed);
//                                edits never overlap: apply from the last
//                     related?: [{line, column, length, text}]}],
//                                other places it is about, text saying what
//                                each is ("record 1, the first on 474000 kHz")
//                                check's; every column and length in bytes
//                                of the line as stored, column counted from
//                                1, length 0 for no text of the line
//      lines: [{number, kind: "name" | "ignored" | "record" | "stop" |
//                             "not-reached" | "outside",
//               what: string,    explain's name or reason ("" for a record)
//               facts: string,   what explain prints after the echo
//               set: ["index" | "frequency" | "symbolRate" |
//                     "constellation"],  the fields a record line set
//               record?: {index, frequency_khz, symbol_rate_ksps,
//                         constellation},  what a record line writes, as
//                                dump --json gives a record
//               channel?: string,  the plan's name of its channel
//                                ("K21"), where the plan names it
//               kinds: [{begin, end, kind: "blank" | "separator" | "key" |
//                        "name" | "frequency" | "symbolRate" |
//                        "constellation" | "recordIndex" | "comment" |
//                        "ignored" | "bad" | "outside",
//                        hexadecimal?: true, repeatsCarried?: true,
//                        notApplied?: true}]}],
//                                what chantab reads each byte of the line
//                                as, by byte offsets in the line as stored
//                                (its CRs included, its LF not), in order:
//                                DescriptionKinds cut at the line ends
//      plot: string | null,      plot's SVG of the table chantab writes;
//                                null when it writes none, or when no
//                                record has a frequency (plot draws none)
//      channels?: [number]}      with a plot, for each of its channel
//                                blocks (rect.channel, in the picture's
//                                order) the record's place in the table,
//                                from 0
//
// The page's worker takes the same facts in parts, so that check's problems
// are drawn before the rest is made, and a long file's lines are read once
// and then shown a screenful at a time:
//
//   Module.check(description, plan?) -> JSON {name, name_hex?, shownName,
//       records, stopLine, plan, diagnostics}, as analyse gives them
//   Module.checkApart(description, plan) -> JSON {name, name_hex?,
//       shownName, records, stopLine, plan, errors: number, warnings:
//       number}: check's answer with its problems counted and kept for:
//   Module.problems(first: number, last: number, most: number) -> JSON
//       [diagnostics]: the kept problems on lines first to last (from 1), at
//       most `most`, as analyse gives them
//   Module.compile(description, plot: boolean) -> JSON {status, message,
//       tableSize, summary, plot?, channels?}, as analyse gives them; plot only when
//       asked
//   Module.explain(description, plan?) -> number: explain's lines of the
//       description, kept for the calls below until the next explain; `plan`
//       names the records' channels (check's answer says which plan applies)
//   Module.explained(first: number, last: number) -> JSON [lines], the kept
//       lines first to last (counted from 1), as analyse gives them
//   Module.recordLines() -> JSON [number]: the line of each record of the
//       kept lines, in the table's order
//
//   Other texts are UTF-8 with any other byte as U+FFFD: for display only.
//   The bytes that matter (the table, what the programs print) come
//   through invoke.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/cable.h"
#include "analysis/check.h"
#include "analysis/explain.h"
#include "analysis/format.h"
#include "analysis/json.h"
#include "analysis/kinds.h"
#include "analysis/plot.h"
#include "analysis/summary.h"
#include "analysis/table_bytes.h"
#include "analysis/text.h"
#include "description/line_reader.h"
#include "driver/checks.h"
#include "driver/compile_in_memory.h"
#include "driver/run.h"
#include "inspect/inspect.h"
#include "table/decoder.h"
#include "web/memory_host.h"

namespace chantab::web {
namespace {

using analysis::Json;
using analysis::PutName;

using emscripten::val;

std::string BytesOf(const val& array) {
  std::string bytes(array["length"].as<std::size_t>(), '\0');
  if (!bytes.empty()) {
    // No allocation between the view's making and its use: memory cannot move.
    val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
        .call<void>("set", array);
  }
  return bytes;
}

val ArrayOf(std::string_view bytes) {
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(),
                                          reinterpret_cast<const unsigned char*>(bytes.data())));
}

[[noreturn]] void ThrowError(const std::string& message) {
  val::global("TypeError").new_(message).throw_();
  std::terminate();  // throw_ does not return
}

// As main() runs each program, the native host replaced by `host`.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               MemoryHost& host) {
  if (program == "chantab-inspect") {
    return inspect::RunInspect(arguments, host);
  }
  try {
    return RunChantab(arguments, host);
  } catch (const std::exception& failure) {
    return ReportEscaped(&failure, host);
  } catch (...) {
    return ReportEscaped(nullptr, host);
  }
}

val Invoke(const std::string& program, const val& args, const val& files, const val& input) {
  if (program != "chantab" && program != "chantab-inspect") {
    ThrowError("invoke: no program \"" + program + "\"; chantab or chantab-inspect");
  }
  std::vector<std::string> arguments;
  auto count = args["length"].as<std::size_t>();
  for (std::size_t i = 0; i < count; ++i) {
    arguments.push_back(args[i].as<std::string>());
  }
  std::map<std::string, std::string> before;
  val names = val::global("Object").call<val>("keys", files);
  auto file_count = names["length"].as<std::size_t>();
  for (std::size_t i = 0; i < file_count; ++i) {
    std::string name = names[i].as<std::string>();
    before[NormalPath(name)] = BytesOf(files[name]);
  }

  MemoryHost host(program, std::move(before), BytesOf(input));
  int status = RunProgram(program, arguments, host);

  val after = val::object();
  for (const auto& [name, bytes] : host.files) {
    after.set(name, ArrayOf(bytes));
  }
  val result = val::object();
  result.set("status", status);
  result.set("stdout", ArrayOf(host.output.bytes));
  result.set("stderr", ArrayOf(host.errors.bytes));
  result.set("files", after);
  return result;
}

const char* KindName(analysis::ExplainedLine::Kind kind) {
  using Kind = analysis::ExplainedLine::Kind;
  switch (kind) {
    case Kind::kName:
      return "name";
    case Kind::kIgnored:
      return "ignored";
    case Kind::kRecord:
      return "record";
    case Kind::kStop:
      return "stop";
    case Kind::kNotReached:
      return "not-reached";
    case Kind::kOutside:
      return "outside";
  }
  return "";
}

Json SetFields(const analysis::ExplainedLine::SetFields& set) {
  Json fields = Json::array();
  if (set.index) {
    fields.push_back("index");
  }
  if (set.frequency) {
    fields.push_back("frequency");
  }
  if (set.symbol_rate) {
    fields.push_back("symbolRate");
  }
  if (set.constellation) {
    fields.push_back("constellation");
  }
  return fields;
}

// The plan `plan` names for `function`: null for none (undefined, null or
// ""); another name or value throws a TypeError.
const analysis::ChannelPlan* PlanOf(const val& plan, const std::string& function) {
  if (plan.isString() && !plan.as<std::string>().empty()) {
    const analysis::ChannelPlan* found = analysis::FindPlan(plan.as<std::string>());
    if (found == nullptr) {
      ThrowError(function + ": no channel plan \"" + plan.as<std::string>() +
                 "\"; the plans: " + analysis::PlanNames());
    }
    return found;
  }
  if (!plan.isNull() && !plan.isUndefined() && !plan.isString()) {
    ThrowError(function + ": the plan is a plan's name, null or undefined");
  }
  return nullptr;
}

std::string Text(const Json& result) {
  return result.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The members of a JSON object's text, without its braces, to join with
// others into one object.
std::string Members(const Json& object) {
  std::string text = Text(object);
  return text.substr(1, text.size() - 2);
}

// "key":value
void AppendNumber(std::string& out, std::string_view key, std::uint64_t value) {
  out += '"';
  out += key;
  out += "\":";
  out += std::to_string(value);
}

// [{"line", "column", "length", "text"}]
void AppendPlaces(std::string& out, const std::vector<analysis::TextAt>& places) {
  out += '[';
  for (const analysis::TextAt& place : places) {
    out += out.back() == '[' ? "{" : ",{";
    AppendNumber(out, "line", place.line);
    out += ',';
    AppendNumber(out, "column", place.column);
    out += ',';
    AppendNumber(out, "length", place.length);
    out += ",\"text\":";
    analysis::AppendJsonString(out, place.text);
    out += '}';
  }
  out += ']';
}

void AppendDiagnostic(std::string& out, const analysis::Diagnostic& diagnostic) {
  out += '{';
  AppendNumber(out, "line", diagnostic.line);
  out += ',';
  AppendNumber(out, "column", diagnostic.column);
  out += ',';
  AppendNumber(out, "length", diagnostic.length);
  out += diagnostic.severity == analysis::Diagnostic::Severity::kError
             ? ",\"severity\":\"error\",\"code\":"
             : ",\"severity\":\"warning\",\"code\":";
  analysis::AppendJsonString(out, diagnostic.code);
  out += ",\"text\":";
  analysis::AppendJsonString(out, diagnostic.text);
  if (diagnostic.fix) {
    out += ",\"fix\":{\"title\":";
    analysis::AppendJsonString(out, diagnostic.fix->title);
    out += ",\"edits\":";
    AppendPlaces(out, diagnostic.fix->edits);
    out += '}';
  }
  if (diagnostic.related) {
    out += ",\"related\":";
    AppendPlaces(out, {*diagnostic.related});
  }
  out += '}';
}

// check's part of analyse's answer but its problems, as the members of an
// object: the name, the records, the stop, the plan.
std::string CheckedHead(const analysis::CheckResult& checked) {
  Json head = Json::object();
  if (checked.name) {
    PutName(head, "name", *checked.name);
    head["shownName"] = analysis::InQuotes(*checked.name);
  } else {
    head["name"] = nullptr;
    head["shownName"] = nullptr;
  }
  head["records"] = checked.records;
  head["stopLine"] = checked.stop ? Json(checked.stop->line) : nullptr;
  head["plan"] = checked.plan != nullptr ? Json(checked.plan->name) : nullptr;
  return Members(head);
}

// A description kept in format's layout keeps it when a fix is made, as in
// the server. Each fix costs a format of the whole text, so past a budget a
// long file's fixes stay as check makes them.
void KeepLayoutInFixes(std::string_view bytes, analysis::CheckResult& checked) {
  constexpr std::size_t kBytesFormattedAtMost = std::size_t{1} << 20;
  std::size_t formatted = 0;
  for (analysis::Diagnostic& diagnostic : checked.diagnostics) {
    if (!diagnostic.fix) {
      continue;
    }
    formatted += bytes.size();
    if (formatted > kBytesFormattedAtMost) {
      return;
    }
    auto fix = std::make_shared<analysis::Fix>(*diagnostic.fix);
    fix->edits = analysis::EditsInLayout(bytes, diagnostic.fix->edits);
    diagnostic.fix = std::move(fix);
  }
}

analysis::CheckResult Checked(std::string_view bytes, const analysis::ChannelPlan* plan) {
  analysis::CheckOptions options;
  options.plan = plan;
  analysis::CheckResult checked = analysis::CheckDescription(bytes, options);
  KeepLayoutInFixes(bytes, checked);
  return checked;
}

// check's part of analyse's answer, as the members of an object. The
// problems are written as text: a tree of JSON values for thousands of them
// cost more than check itself.
std::string CheckedMembers(const analysis::CheckResult& checked) {
  std::string out = CheckedHead(checked);
  out += ",\"diagnostics\":[";
  for (const analysis::Diagnostic& diagnostic : checked.diagnostics) {
    if (out.back() != '[') {
      out += ',';
    }
    AppendDiagnostic(out, diagnostic);
  }
  out += ']';
  return out;
}

// chantab's part: its status and message, the table it leaves, and plot's
// picture of that table when `plot` asks for it.
void PutCompiled(Json& result, std::string_view bytes, bool plot) {
  Compiled compiled = CompileInMemory(bytes);
  std::string_view message = compiled.output;
  while (message.ends_with('\n') || message.ends_with('\r')) {
    message.remove_suffix(1);
  }
  result["status"] = compiled.status;
  result["message"] = message;
  result["tableSize"] = compiled.table ? Json(compiled.table->size()) : nullptr;
  // What the line-up holds (check --summary, but the name), for a table chantab finishes.
  result["summary"] = Json::array();
  if (compiled.status == 0 && compiled.table) {
    table::DecodedTable table = table::DecodeTable(*compiled.table);
    std::vector<std::string> lines =
        analysis::SummaryLines(analysis::SummariseLineup(table.name, table.records));
    for (std::size_t i = 1; i < lines.size(); ++i) {
      result["summary"].push_back(lines[i]);
    }
  }
  if (!plot) {
    return;
  }
  result["plot"] = nullptr;
  if (!compiled.table) {
    return;
  }
  table::DecodedTable table = table::DecodeTable(*compiled.table);
  analysis::PlotPlan layout = analysis::PlanPlot(table);
  if (analysis::ShowsNoChannel(layout, table)) {
    return;
  }
  result["plot"] = analysis::DrawPlot(layout, table.name);
  Json& channels = result["channels"] = Json::array();
  for (const analysis::PlotBlock& block : layout.blocks) {
    channels.push_back(block.position);
  }
}

const char* TextKindName(analysis::TextKind kind) {
  using analysis::TextKind;
  switch (kind) {
    case TextKind::kBlank:
      return "blank";
    case TextKind::kSeparator:
      return "separator";
    case TextKind::kKey:
      return "key";
    case TextKind::kName:
      return "name";
    case TextKind::kFrequency:
      return "frequency";
    case TextKind::kSymbolRate:
      return "symbolRate";
    case TextKind::kConstellation:
      return "constellation";
    case TextKind::kRecordIndex:
      return "recordIndex";
    case TextKind::kComment:
      return "comment";
    case TextKind::kIgnored:
      return "ignored";
    case TextKind::kBad:
      return "bad";
    case TextKind::kOutside:
      return "outside";
  }
  return "";
}

// Where each line of `bytes` as stored starts: after each LF, and at 0.
std::vector<std::size_t> LineStarts(std::string_view bytes) {
  std::vector<std::size_t> starts{0};
  for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
       at = bytes.find('\n', at + 1)) {
    starts.push_back(at + 1);
  }
  return starts;
}

// Bytes [begin, end) of line `number` (from 1) as stored, its LF left out.
std::pair<std::size_t, std::size_t> StoredLine(const std::vector<std::size_t>& starts,
                                               std::size_t size, std::uint64_t number) {
  const auto index = static_cast<std::size_t>(number - 1);
  if (index >= starts.size()) {
    return {size, size};
  }
  return {starts[index], index + 1 < starts.size() ? starts[index + 1] - 1 : size};
}

// The kinds of the bytes [begin, end) of the file, from `ranges` (by file
// offset, in order), counted from `begin`. `next` is where the search in
// `ranges` starts, and is left there for the next line.
Json KindsJson(const std::vector<analysis::KindRange>& ranges, std::size_t& next, std::size_t begin,
               std::size_t end) {
  Json kinds = Json::array();
  while (next < ranges.size() && ranges[next].end <= begin) {
    ++next;
  }
  for (std::size_t i = next; i < ranges.size() && ranges[i].begin < end; ++i) {
    const analysis::KindRange& range = ranges[i];
    const std::size_t from = std::max(range.begin, begin);
    const std::size_t to = std::min(range.end, end);
    if (from == to) {  // an empty line, within the blanks around it
      continue;
    }
    Json kind{{"begin", from - begin}, {"end", to - begin}, {"kind", TextKindName(range.kind)}};
    if (range.hexadecimal) {
      kind["hexadecimal"] = true;
    }
    if (range.repeats_carried) {
      kind["repeatsCarried"] = true;
    }
    if (range.not_applied) {
      kind["notApplied"] = true;
    }
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

// A line as analyse gives it, with its kinds; with a plan, a record's
// channel by its name.
Json LineJson(const analysis::ExplainedLine& line, const analysis::ChannelPlan* plan, Json kinds) {
  Json explained{{"number", line.number},
                 {"kind", KindName(line.kind)},
                 {"what", line.what},
                 {"facts", analysis::FormatFacts(line)},
                 {"set", SetFields(line.set)}};
  if (line.kind == analysis::ExplainedLine::Kind::kRecord) {
    explained["record"] = analysis::RecordJson(line.record);
    if (std::string channel = analysis::ChannelName(plan, line.record.frequency);
        !channel.empty()) {
      explained["channel"] = channel;
    }
  }
  explained["kinds"] = std::move(kinds);
  return explained;
}

std::string Analyse(const val& description, const val& plan) {
  const analysis::ChannelPlan* given = PlanOf(plan, "analyse");
  std::string bytes = BytesOf(description);
  Json compiled = Json::object();
  PutCompiled(compiled, bytes, true);
  analysis::CheckResult checked = Checked(bytes, given);
  // The lines name channels by the plan check went by, and quote its stop.
  const std::vector<analysis::ExplainedLine> explained =
      analysis::ExplainDescription(bytes, checked.stop);
  const std::vector<analysis::KindRange> kinds = analysis::DescriptionKinds(bytes, explained);
  const std::vector<std::size_t> starts = LineStarts(bytes);
  Json lines = Json::array();
  std::size_t next = 0;
  for (const analysis::ExplainedLine& line : explained) {
    auto [begin, end] = StoredLine(starts, bytes.size(), line.number);
    lines.push_back(LineJson(line, checked.plan, KindsJson(kinds, next, begin, end)));
  }
  return "{" + Members(compiled) + "," + CheckedMembers(checked) + ",\"lines\":" + Text(lines) +
         "}";
}

std::string AnalyseWithoutPlan(const val& description) {
  return Analyse(description, val::undefined());
}

std::string Check(const val& description, const val& plan) {
  return "{" + CheckedMembers(Checked(BytesOf(description), PlanOf(plan, "check"))) + "}";
}

std::string CheckWithoutPlan(const val& description) {
  return Check(description, val::undefined());
}

// The problems of the last checkApart, for the lines the page asks about:
// a long file may have hundreds of thousands.
analysis::CheckResult& KeptCheck() {
  static analysis::CheckResult kept;
  return kept;
}

std::string CheckApart(const val& description, const val& plan) {
  analysis::CheckResult& kept = KeptCheck();
  kept = analysis::CheckResult();  // the old problems go first, as explain's lines
  kept = Checked(BytesOf(description), PlanOf(plan, "checkApart"));
  std::string out = "{" + CheckedHead(kept) + ",";
  AppendNumber(out, "errors", analysis::CountOf(kept, analysis::Diagnostic::Severity::kError));
  out += ',';
  AppendNumber(out, "warnings", analysis::CountOf(kept, analysis::Diagnostic::Severity::kWarning));
  return out + "}";
}

std::string Problems(double first, double last, double most) {
  const std::vector<analysis::Diagnostic>& all = KeptCheck().diagnostics;
  // check gives them by line: the first on `first` or after.
  auto at = std::partition_point(all.begin(), all.end(), [first](const analysis::Diagnostic& d) {
    return static_cast<double>(d.line) < first;
  });
  std::string out = "[";
  for (double count = 0; at != all.end() && static_cast<double>(at->line) <= last && count < most;
       ++at, ++count) {
    if (out.size() > 1) {
      out += ',';
    }
    AppendDiagnostic(out, *at);
  }
  return out + "]";
}

std::string Compile(const val& description, bool plot) {
  Json result = Json::object();
  PutCompiled(result, BytesOf(description), plot);
  return Text(result);
}

// The lines of the last explain, without their text: a long file's lines
// are kept once rather than read at each screenful; the description, whose
// bytes give the kinds of the lines asked for; and the plan that names their
// channels.
struct Kept {
  std::vector<analysis::ExplainedLine> lines;
  std::string bytes;
  std::vector<std::size_t> starts;  // of its lines as stored
  const analysis::ChannelPlan* plan = nullptr;
};
Kept& KeptLines() {
  static Kept kept;
  return kept;
}

std::size_t Explain(const val& description, const val& plan) {
  Kept& kept = KeptLines();
  kept.plan = PlanOf(plan, "explain");
  // The old lines go first: the module's memory never shrinks, so its peak
  // is what a long file costs the page.
  std::vector<analysis::ExplainedLine>().swap(kept.lines);
  std::string().swap(kept.bytes);
  std::vector<std::size_t>().swap(kept.starts);
  kept.bytes = BytesOf(description);
  kept.lines = analysis::ExplainDescription(kept.bytes);
  for (analysis::ExplainedLine& line : kept.lines) {
    std::string().swap(line.text);
  }
  kept.lines.shrink_to_fit();
  kept.starts = LineStarts(kept.bytes);
  return kept.lines.size();
}

std::size_t ExplainWithoutPlan(const val& description) {
  return Explain(description, val::undefined());
}

// The kinds of the bytes of kept lines [from, to) (indexes), by file offset:
// DescriptionKinds of those lines alone, after the last record line before
// them, whose record the first of them carries on from.
std::vector<analysis::KindRange> KindsOfKept(const Kept& kept, std::size_t from, std::size_t to) {
  const std::string_view bytes = kept.bytes;
  const std::size_t read_end = std::min(bytes.find(description::kCtrlZ), bytes.size());
  auto stored = [&](const analysis::ExplainedLine& line) {
    auto [begin, end] = StoredLine(kept.starts, bytes.size(), line.number);
    return bytes.substr(begin, end - begin);
  };
  // A line as read is its bytes as stored up to the Ctrl-Z that ends the
  // file, without CRs (the line reader's rule).
  auto read = [&](const analysis::ExplainedLine& line) {
    analysis::ExplainedLine copy = line;
    const std::string_view text = stored(line);
    const auto offset = static_cast<std::size_t>(text.data() - bytes.data());
    for (char byte : text.substr(0, read_end - std::min(offset, read_end))) {
      if (byte != '\r') {
        copy.text += byte;
      }
    }
    return copy;
  };
  // A Ctrl-Z within a line makes two lines of it, the part read and the
  // part after: both are read together.
  while (from > 0 && kept.lines[from - 1].number == kept.lines[from].number) {
    --from;
  }
  std::vector<analysis::ExplainedLine> lines;
  std::string window;
  for (std::size_t i = from; i-- > 0;) {
    if (kept.lines[i].kind == analysis::ExplainedLine::Kind::kRecord) {
      lines.push_back(read(kept.lines[i]));
      window.append(stored(kept.lines[i])).append(1, '\n');
      break;
    }
  }
  const std::size_t before = window.size();
  const std::size_t begin = StoredLine(kept.starts, bytes.size(), kept.lines[from].number).first;
  const std::size_t end = StoredLine(kept.starts, bytes.size(), kept.lines[to - 1].number).second;
  if (begin > read_end) {  // all after the Ctrl-Z
    return {{begin, end, analysis::TextKind::kOutside}};
  }
  window.append(bytes.substr(begin, end - begin));
  for (std::size_t i = from; i < to; ++i) {
    if (kept.lines[i].kind != analysis::ExplainedLine::Kind::kOutside) {
      lines.push_back(read(kept.lines[i]));
    }
  }
  std::vector<analysis::KindRange> kinds;
  for (analysis::KindRange range : analysis::DescriptionKinds(window, lines)) {
    if (range.end <= before) {
      continue;
    }
    range.begin = std::max(range.begin, before) - before + begin;
    range.end = range.end - before + begin;
    kinds.push_back(range);
  }
  return kinds;
}

std::string Explained(double first, double last) {
  const Kept& kept = KeptLines();
  Json lines = Json::array();
  // Numbers come from JavaScript; any outside the kept lines are left out.
  const double count = static_cast<double>(kept.lines.size());
  const double from = std::max(first, 1.0);
  const double to = std::min(last, count);
  if (!(from <= to)) {  // NaN too
    return Text(lines);
  }
  const auto begin = static_cast<std::size_t>(from) - 1;
  const auto end = static_cast<std::size_t>(to);
  const std::vector<analysis::KindRange> kinds = KindsOfKept(kept, begin, end);
  std::size_t next = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const analysis::ExplainedLine& line = kept.lines[i];
    auto [line_begin, line_end] = StoredLine(kept.starts, kept.bytes.size(), line.number);
    lines.push_back(LineJson(line, kept.plan, KindsJson(kinds, next, line_begin, line_end)));
  }
  return Text(lines);
}

std::string RecordLines() {
  Json lines = Json::array();
  for (const analysis::ExplainedLine& line : KeptLines().lines) {
    if (line.kind == analysis::ExplainedLine::Kind::kRecord) {
      lines.push_back(line.number);
    }
  }
  return Text(lines);
}

std::string Plans() {
  Json plans = Json::array();
  for (const analysis::ChannelPlan& plan : analysis::ChannelPlans()) {
    plans.push_back({{"name", plan.name}, {"title", plan.title}});
  }
  return plans.dump();
}

bool IsTableFile(const val& bytes) {
  return analysis::IsTable(BytesOf(bytes));
}

}  // namespace

// NOLINTNEXTLINE: the registration is a static object by design
EMSCRIPTEN_BINDINGS(chantab) {
  emscripten::function("invoke", &Invoke);
  emscripten::function("isTable", &IsTableFile);
  // Overloads by the number of arguments: the plan may be left out.
  emscripten::function("analyse", &AnalyseWithoutPlan);
  emscripten::function("analyse", &Analyse);
  emscripten::function("plans", &Plans);
  emscripten::function("check", &CheckWithoutPlan);
  emscripten::function("check", &Check);
  emscripten::function("checkApart", &CheckApart);
  emscripten::function("problems", &Problems);
  emscripten::function("compile", &Compile);
  emscripten::function("explain", &ExplainWithoutPlan);
  emscripten::function("explain", &Explain);
  emscripten::function("explained", &Explained);
  emscripten::function("recordLines", &RecordLines);
}

}  // namespace chantab::web
