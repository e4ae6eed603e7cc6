// `lsp`: the language server, over standard input and output.
#ifndef CHANTAB_LSP_LSP_H_
#define CHANTAB_LSP_LSP_H_

#include <array>
#include <string_view>

#include "inspect/command.h"

namespace chantab::lsp {

inline constexpr std::string_view kLspHelp =
    "Usage: chantab-inspect lsp [--stdio]\n"
    "Serves the Language Server Protocol (3.17) on standard input and output,\n"
    "for an editor to start: check's errors and warnings as the text changes,\n"
    "the record each number line writes as an inlay hint and a code lens, hover\n"
    "on numbers and the name, quick fixes, the name and records as document\n"
    "symbols, semantic tokens (each number by what it sets), definition of a\n"
    "carried value, folding of the sections comment lines open, highlight of\n"
    "shared frequencies and indexes, completion of constellation sizes.\n"
    "Messages are framed by Content-Length; the bytes pass unchanged on every\n"
    "system. A file: document is checked as chantab will read its file once\n"
    "saved (a byte-order mark kept, Latin-1 kept), the file read at open and\n"
    "save to learn its form. The setting \"plan\" (initializationOptions or\n"
    "workspace/didChangeConfiguration) is the channel plan of documents that\n"
    "name none; see chantab-inspect check --help.\n"
    "\n"
    "      --stdio  accepted for clients that pass it, as is --clientProcessId\n"
    "               PID (the process watched is the one initialize names);\n"
    "               standard input and output are the only transport\n"
    "\n"
    "Exit status: 0 after shutdown and exit, 1 after exit without shutdown, an\n"
    "input that ends first, a message that cannot be framed or the end of the\n"
    "client's process (said on standard error), 2 a usage fault.\n";
inline constexpr std::array<inspect::OptionSpec, 2> kLspOptions{
    {{"stdio", 0, false}, {"clientProcessId", 0, true, true}}};
int RunLsp(inspect::Invocation& call);
// The command, for the program's table of commands.
inline constexpr inspect::Command kLspCommand{
    "lsp", "serve the Language Server Protocol to an editor", kLspHelp, kLspOptions, RunLsp};

}  // namespace chantab::lsp

#endif  // CHANTAB_LSP_LSP_H_
