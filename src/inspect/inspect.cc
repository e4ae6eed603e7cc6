#include "inspect/inspect.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

#include "inspect/check.h"
#include "inspect/common.h"
#include "inspect/dump.h"
#include "inspect/import.h"
#include "inspect/plot.h"
#include "table/decoder.h"
#include "table/format.h"

#ifndef CHANTAB_VERSION
#define CHANTAB_VERSION "unknown"
#endif

namespace chantab::inspect {
namespace {

constexpr std::string_view kProgram = "chantab-inspect";

constexpr std::string_view kUsage =
    "Usage: chantab-inspect COMMAND [OPTION]... [ARGUMENT]...\n"
    "Checks chantab description files, reads channel tables back, imports\n"
    "published scan tables and draws the frequency plan.\n"
    "\n"
    "Commands:\n"
    "  check [--werror] FILE...           report every problem of description files\n"
    "  dump [--listing | --json] [TABLE]  print a table as a description file\n"
    "  import [--name NAME] FILE...       turn DVB-C scan tables into a description file\n"
    "  plot [TABLE] [-o PLAN.svg]         draw the frequency plan of a table as SVG\n"
    "\n"
    "  -h, --help     show this help; COMMAND --help shows the command's\n"
    "      --version  show the version\n"
    "\n"
    "Exit status: 0 success, 1 problems found or a file failed, 2 a usage fault.\n";

struct OptionSpec {
  std::string_view name;  // long form, without "--"
  char letter;            // short form, or 0
  bool takes_value;
};

struct Parsed {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;  // by long name
  bool help = false;

  bool Has(std::string_view name) const { return options.find(name) != options.end(); }
};

struct Command {
  std::string_view name;
  std::string_view help;
  std::vector<OptionSpec> options;
  int (*run)(const Parsed& parsed, std::ostream& out, std::ostream& err);
};

int UsageFault(std::string_view command, const std::string& text, std::ostream& err) {
  err << kProgram << ": ";
  if (!command.empty()) {
    err << command << ": ";
  }
  err << text << "\nTry '" << kProgram;
  if (!command.empty()) {
    err << ' ' << command;
  }
  err << " --help'.\n";
  return kExitUsage;
}

std::optional<Parsed> ParseOptions(const Command& command, const std::vector<std::string>& args,
                                   std::ostream& err) {
  Parsed parsed;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    bool long_form = arg.starts_with("--");
    std::string_view body = std::string_view(arg).substr(long_form ? 2 : 1);
    std::optional<std::string> inline_value;
    if (std::size_t equals = body.find('='); long_form && equals != std::string_view::npos) {
      inline_value = std::string(body.substr(equals + 1));
      body = body.substr(0, equals);
    }
    auto known =
        std::find_if(command.options.begin(), command.options.end(), [&](const OptionSpec& option) {
          return long_form ? option.name == body : body.size() == 1 && option.letter == body[0];
        });
    if (known == command.options.end()) {
      UsageFault(command.name, "unknown option '" + arg + "'", err);
      return std::nullopt;
    }
    std::string value;
    if (known->takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        UsageFault(command.name, "option '" + arg + "' needs a value", err);
        return std::nullopt;
      }
    } else if (inline_value) {
      UsageFault(command.name, "option '--" + std::string(known->name) + "' takes no value", err);
      return std::nullopt;
    }
    parsed.options[std::string(known->name)] = value;
  }
  return parsed;
}

// Reads a table file; on failure says why on `err`.
std::optional<table::DecodedTable> LoadTable(const std::string& path, std::ostream& err) {
  std::string why;
  std::optional<std::string> bytes = ReadWholeFile(path, &why);
  if (!bytes) {
    err << kProgram << ": " << path << ": " << why << "\n";
    return std::nullopt;
  }
  return table::DecodeTable(*bytes);
}

void Report(const std::string& path, const std::vector<std::string>& problems, bool fatal,
            std::ostream& err) {
  for (const std::string& problem : problems) {
    err << kProgram << ": " << path << ": " << (fatal ? "" : "warning: ") << problem << "\n";
  }
}

std::string TablePath(const Parsed& parsed) {
  return parsed.operands.empty() ? std::string(table::kFileName) : parsed.operands.front();
}

int RunCheck(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.empty()) {
    return UsageFault("check", "no description file given", err);
  }
  bool failed = false;
  for (const std::string& path : parsed.operands) {
    std::string why;
    std::optional<std::string> bytes = ReadWholeFile(path, &why);
    if (!bytes) {
      err << kProgram << ": " << path << ": " << why << "\n";
      failed = true;
      continue;
    }
    StringSource source(*bytes);
    CheckResult result = CheckDescription(source);
    for (const Diagnostic& diagnostic : result.diagnostics) {
      out << FormatDiagnostic(path, diagnostic) << "\n";
      failed =
          failed || diagnostic.severity == Diagnostic::Severity::kError || parsed.Has("werror");
    }
    out << FormatSummary(path, result) << "\n";
  }
  return failed ? kExitProblems : kExitOk;
}

int RunDump(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.size() > 1) {
    return UsageFault("dump", "more than one table given", err);
  }
  if (parsed.Has("listing") && parsed.Has("json")) {
    return UsageFault("dump", "--listing and --json exclude each other", err);
  }
  std::string path = TablePath(parsed);
  std::optional<table::DecodedTable> table = LoadTable(path, err);
  if (!table) {
    return kExitProblems;
  }
  if (parsed.Has("listing") || parsed.Has("json")) {
    // Any table of whole records can be listed; stray bytes are only noted.
    if (!table->whole_header) {
      Report(path, ShapeProblems(*table), true, err);
      return kExitProblems;
    }
    Report(path, ShapeProblems(*table), false, err);
    out << (parsed.Has("json") ? TableAsJson(*table) : ListTable(*table));
    return kExitOk;
  }
  std::vector<std::string> problems = InexpressibleParts(*table);
  if (!problems.empty()) {
    Report(path, problems, true, err);
    return kExitProblems;
  }
  out << DescribeTable(*table, path);
  return kExitOk;
}

int RunImport(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.empty()) {
    return UsageFault("import", "no scan table given", err);
  }
  if (parsed.Has("name")) {
    if (std::optional<NameFault> fault = NameLineFault(parsed.options.find("name")->second)) {
      return UsageFault("import", "--name: " + fault->reason, err);
    }
  }
  std::vector<ScanTable> scans;
  for (const std::string& path : parsed.operands) {
    std::string why;
    std::optional<std::string> text = ReadWholeFile(path, &why);
    if (!text) {
      err << kProgram << ": " << path << ": " << why << "\n";
      return kExitProblems;
    }
    scans.push_back(ReadScanTable(path, *text));
    for (const std::string& warning : scans.back().warnings) {
      err << warning << "\n";
    }
  }
  std::string name =
      parsed.Has("name") ? parsed.options.find("name")->second : TableNameFor(scans.front());
  out << DescribeScans(name, scans);
  return kExitOk;
}

int RunPlot(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.operands.size() > 1) {
    return UsageFault("plot", "more than one table given", err);
  }
  std::string path = TablePath(parsed);
  std::optional<table::DecodedTable> table = LoadTable(path, err);
  if (!table) {
    return kExitProblems;
  }
  Report(path, ShapeProblems(*table), !table->whole_header, err);
  if (!table->whole_header) {
    return kExitProblems;
  }
  std::string svg = PlotTable(*table);
  if (!parsed.Has("output")) {
    out << svg;
    return kExitOk;
  }
  const std::string& target = parsed.options.find("output")->second;
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file << svg;
  file.close();
  if (!file) {
    err << kProgram << ": " << target << ": cannot be written\n";
    return kExitProblems;
  }
  return kExitOk;
}

const std::array<Command, 4>& Commands() {
  static const std::array<Command, 4> commands{{
      {"check",
       "Usage: chantab-inspect check [--werror] FILE...\n"
       "Reads each description file by chantab's own rules and reports every\n"
       "problem as FILE:LINE:COLUMN: error: ... or warning: ..., then a summary\n"
       "line per file with the table name the compiler would take.\n"
       "\n"
       "Errors stop chantab: a missing or too long name, a token that is not an\n"
       "integer, more than four numbers on a line. Warnings mark lines that\n"
       "compile but rarely mean what they say.\n"
       "\n"
       "      --werror  count warnings as errors\n"
       "\n"
       "Exit status: 0 no errors, 1 errors or an unreadable file, 2 a usage fault.\n",
       {{"werror", 0, false}},
       RunCheck},
      {"dump",
       "Usage: chantab-inspect dump [--listing | --json] [TABLE]\n"
       "Prints TABLE (default Tavro.dat) as a description file that chantab\n"
       "compiles back to the same bytes; each line gives only the values that\n"
       "change. A table no description can give is refused, with the record and\n"
       "file offset of each reason.\n"
       "\n"
       "      --listing  print chantab's listing line of each record instead\n"
       "      --json     print the name and the records as JSON instead\n"
       "\n"
       "Exit status: 0 success, 1 unreadable or inexpressible table, 2 a usage fault.\n",
       {{"listing", 0, false}, {"json", 0, false}},
       RunDump},
      {"import",
       "Usage: chantab-inspect import [--name NAME] FILE...\n"
       "Turns the cable (DVB-C) entries of scan tables, in the [CHANNEL] key and\n"
       "value format or the one-line format (C 330000000 6900000 NONE QAM256),\n"
       "into one description file on standard output. An entry the table cannot\n"
       "carry is skipped with a warning on standard error.\n"
       "\n"
       "      --name NAME  the table name; by default the first file's first\n"
       "                   comment, or else its file name\n"
       "\n"
       "Exit status: 0 success, 1 an unreadable file, 2 a usage fault.\n",
       {{"name", 0, true}},
       RunImport},
      {"plot",
       "Usage: chantab-inspect plot [TABLE] [-o PLAN.svg]\n"
       "Draws the frequency plan of TABLE (default Tavro.dat) as an SVG picture:\n"
       "an 8 MHz block per record at its frequency, labelled with its record\n"
       "index and coloured by constellation; overlaps are marked in red.\n"
       "\n"
       "  -o, --output FILE  write the picture to FILE instead of standard output\n"
       "\n"
       "Exit status: 0 success, 1 an unreadable table or output, 2 a usage fault.\n",
       {{"output", 'o', true}},
       RunPlot},
  }};
  return commands;
}

}  // namespace

int RunInspect(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h") {
    out << kUsage;
    return kExitOk;
  }
  if (first == "--version") {
    out << kProgram << " " << CHANTAB_VERSION << "\n";
    return kExitOk;
  }
  const auto& commands = Commands();
  auto command = std::find_if(commands.begin(), commands.end(),
                              [&](const Command& c) { return c.name == first; });
  if (command == commands.end()) {
    return UsageFault("", "unknown command '" + first + "'", err);
  }
  std::optional<Parsed> parsed =
      ParseOptions(*command, std::vector<std::string>(arguments.begin() + 1, arguments.end()), err);
  if (!parsed) {
    return kExitUsage;
  }
  if (parsed->help) {
    out << command->help;
    return kExitOk;
  }
  int status = command->run(*parsed, out, err);
  out.flush();
  if (!out) {
    err << kProgram << ": standard output cannot be written\n";
    return kExitProblems;
  }
  return status;
}

}  // namespace chantab::inspect
