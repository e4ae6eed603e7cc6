#include "inspect/dispatch.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>

#include "analysis/text.h"
#include "inspect/command.h"
#include "inspect/files.h"
#include "inspect/host_stream.h"

#ifndef CHANTAB_VERSION
#define CHANTAB_VERSION "unknown"
#endif

namespace chantab::inspect {

using analysis::Printable;

namespace {

void WriteUsage(std::span<const Command> commands, std::ostream& out) {
  out << "Usage: " << kProgram
      << " COMMAND [OPTION]... [ARGUMENT]...\n"
         "Checks, explains and formats chantab description files, reads channel\n"
         "tables back and compares them, imports and exports scan tables and draws\n"
         "the frequency plan.\n"
         "\n"
         "Commands:\n";
  // Each command's synopsis, as its help writes it, and under it what it does.
  for (const Command& command : commands) {
    out << "  " << command.name << ' ' << Synopsis(command) << "\n      " << command.summary
        << '\n';
  }
  out << "\n"
         "  -h, --help     show this help; COMMAND --help shows the command's\n"
         "      --version  show the version\n"
         "\n"
         "A FILE or TABLE of \"-\" is standard input. A TABLE may also be a\n"
         "description file, compiled in memory by chantab's own code.\n"
         "Exit status: 0 success, 1 problems found or a file failed, 2 a usage fault;\n"
         "diff as diff(1): 0 the same, 1 different, 2 trouble; format --check\n"
         "likewise: 0 formatted, 1 a file would change, 2 trouble.\n";
}

// Fills `call` with the options and operands of `args`; false after a usage fault.
bool ParseOptions(const Command& command, const std::vector<std::string>& args, bool* help,
                  Invocation& call) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      call.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      if (*help) {
        UsageFault(command.name, "option '--help' given more than once", call.err);
        return false;
      }
      *help = true;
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
      auto joined = std::find_if(
          command.options.begin(), command.options.end(),
          [&](const OptionSpec& option) { return !long_form && option.letter == body[0]; });
      if (joined != command.options.end() && joined->takes_value) {
        UsageFault(command.name,
                   "a value joined to '-" + std::string(1, joined->letter) +
                       "' is not supported: write '-" + std::string(1, joined->letter) + " " +
                       std::string(body.substr(1)) + "'",
                   call.err);
      } else {
        UsageFault(command.name, "unknown option '" + arg + "'", call.err);
      }
      return false;
    }
    std::string value;
    if (known->takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        UsageFault(command.name, "option '" + arg + "' needs a value", call.err);
        return false;
      }
    } else if (inline_value) {
      UsageFault(command.name, "option '--" + std::string(known->name) + "' takes no value",
                 call.err);
      return false;
    }
    // The last of two would win unseen, and which one was meant is a guess.
    if (!call.options.emplace(std::string(known->name), value).second) {
      UsageFault(command.name, "option '--" + std::string(known->name) + "' given more than once",
                 call.err);
      return false;
    }
  }
  if (*help && !call.operands.empty()) {
    UsageFault(
        command.name,
        "'--help' takes no argument, but '" + Printable(call.operands.front()) + "' was given",
        call.err);
    return false;
  }
  return true;
}

// Runs the command `arguments` name; *failure_status becomes the status its
// failures take once the command is known.
int Dispatch(const std::vector<std::string>& arguments, std::span<const Command> commands,
             platform::Host& host, std::ostream& out, std::ostream& err, int* failure_status) {
  if (arguments.empty()) {
    WriteUsage(commands, err);
    return kExitUsage;
  }
  const std::string& first = arguments.front();
  if ((first == "--help" || first == "-h" || first == "--version") && arguments.size() > 1) {
    return UsageFault(
        "", "'" + first + "' takes no argument, but '" + Printable(arguments[1]) + "' was given",
        err);
  }
  if (first == "--help" || first == "-h") {
    WriteUsage(commands, out);
    return kExitOk;
  }
  if (first == "--version") {
    out << kProgram << " " << CHANTAB_VERSION << "\n";
    return kExitOk;
  }
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& c) { return c.name == first; });
  if (command == commands.end()) {
    return UsageFault("", "unknown command '" + first + "'", err);
  }
  *failure_status = command->failure_status;
  Invocation call{{}, {}, host, out, err, command->failure_status};
  bool help = false;
  if (!ParseOptions(*command, std::vector<std::string>(arguments.begin() + 1, arguments.end()),
                    &help, call)) {
    return kExitUsage;
  }
  if (help) {
    out << command->help;
    return kExitOk;
  }
  // Read back however the run ends: memory may run out after the command
  // has said what its failures mean.
  struct TakeStatus {
    const Invocation& call;
    int* status;
    ~TakeStatus() { *status = call.failure_status; }
  } take_status{call, failure_status};
  return command->run(call);
}

}  // namespace

int RunInspect(const std::vector<std::string>& arguments, std::span<const Command> commands,
               platform::Host& host) noexcept {
  HostStreamBuffer out_buffer(host.Output());
  HostStreamBuffer err_buffer(host.Errors());
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  err.setf(std::ios::unitbuf);  // warnings as they come
  int failure_status = kExitProblems;
  int status = kExitProblems;
  try {
    try {
      status = Dispatch(arguments, commands, host, out, err, &failure_status);
    } catch (const std::bad_alloc&) {
      err << kProgram << ": out of memory\n";
      status = failure_status;
    } catch (const std::exception& failure) {
      err << kProgram << ": " << failure.what() << "\n";
      status = failure_status;
    }
    out.flush();
    // Every write is checked, --help and --version included: output that
    // never arrived is no success.
    if (out_buffer.failure()) {
      err << kProgram << ": standard output cannot be written: " << ReasonOf(*out_buffer.failure())
          << "\n";
      return failure_status;
    }
  } catch (...) {  // the message itself could not be built
    return failure_status;
  }
  return status;
}

}  // namespace chantab::inspect
