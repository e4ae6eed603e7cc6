// Reading and writing the files a command names, through the platform layer,
// with the system's reason on failure. "-" names a standard stream.
#ifndef CHANTAB_INSPECT_FILES_H_
#define CHANTAB_INSPECT_FILES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/command.h"
#include "platform/platform.h"
#include "table/decoder.h"

namespace chantab::inspect {

// The bytes of the file at `path`, or of standard input for "-". On failure
// says why on call.err ("chantab-inspect: PATH: REASON") and gives nullopt.
// With `stamp`, it receives the file's state when it was opened (nullopt for a
// stream).
std::optional<std::string> ReadInput(Invocation& call, const std::string& path,
                                     std::optional<platform::FileStamp>* stamp = nullptr);

// The table a command names: its one operand, or "Tavro.dat" without one.
std::string TablePath(const Invocation& call);

// The bytes of the table that a TABLE operand gives: a table file as it is,
// or a description, compiled in memory by chantab's own code. Every command
// that takes a TABLE reads it here. A file that cannot be read or that
// ReadTableBytes refuses fails: said in one line on call.err, nullopt.
std::optional<std::string> ReadTable(Invocation& call, const std::string& path);

// The table that ReadTable gives, decoded.
std::optional<table::DecodedTable> LoadTable(Invocation& call, const std::string& path);

// LoadTable for a command that reads the records: bytes after the last whole
// record, and the first byte of each header block and record that chantab
// would not have written, are warned about on call.err, in file order.
std::optional<table::DecodedTable> LoadRecords(Invocation& call, const std::string& path);

// True when writing `output` would write over `input`, a file the command
// reads, by whatever name: through links, or as standard input for "-".
// Standard output ("-") writes over no file.
bool ReadsOutput(Invocation& call, const std::string& output, const std::string& input);

// Writes `bytes` to the file at `path`, or to standard output for "-". A file
// is replaced only once the new bytes are complete (FileSystem::WriteWhole):
// a failure leaves the old one as it was. On failure says why on call.err
// and gives false.
bool WriteOutput(Invocation& call, const std::string& path, std::string_view bytes);

// WriteOutput for the file at `path`, which the command read as `read`:
// when it has changed since, it is left as it now is and nothing is written
// ("PATH: changed while being DOING: left as it is").
bool ReplaceRead(Invocation& call, const std::string& path, const platform::FileStamp& read,
                 std::string_view bytes, std::string_view doing);

// The system's reason for `error`, for a message.
std::string ReasonOf(const platform::OsError& error);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_FILES_H_
