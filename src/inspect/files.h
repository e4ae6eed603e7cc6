// Reading and writing the files a command names, through the platform layer,
// with the system's reason on failure. "-" names a standard stream.
#ifndef CHANTAB_INSPECT_FILES_H_
#define CHANTAB_INSPECT_FILES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_reader.h"
#include "inspect/command.h"
#include "table/decoder.h"

namespace chantab::inspect {

// Hands out the bytes of a string held elsewhere, which must outlive it.
class StringSource final : public description::ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

// The bytes of the file at `path`, or of standard input for "-". On failure
// says why on call.err ("chantab-inspect: PATH: REASON") and gives nullopt.
std::optional<std::string> ReadInput(Invocation& call, const std::string& path);

// The table a command names: its one operand, or "Tavro.dat" without one.
std::string TablePath(const Invocation& call);

// True when `bytes` are read as a table, whole or cut short, rather than as a
// description: at least 3 in 4 of the header's fixed bytes (all but the name)
// that the file reaches hold the values every table has. A table with a
// stray byte in its header stays a table; a description never holds them,
// whatever its first byte and its size.
bool IsTable(std::string_view bytes);

// The bytes of the table that a TABLE operand gives: a table file as it is,
// or a description, compiled in memory by chantab's own code. Every command
// that takes a TABLE reads it here. A file that cannot be read, a table cut
// short inside its header, a description chantab stops on and a file that
// is neither fail: said in one line on call.err, nullopt.
std::optional<std::string> ReadTable(Invocation& call, const std::string& path);

// The table that ReadTable gives, decoded.
std::optional<table::DecodedTable> LoadTable(Invocation& call, const std::string& path);

// What keeps the table from being any table of whole records: a header cut
// short, or bytes after the last whole record. Each text names its offset.
std::vector<std::string> ShapeProblems(const table::DecodedTable& table);

// LoadTable for a command that reads the records: bytes after the last whole
// record are warned about on call.err.
std::optional<table::DecodedTable> LoadRecords(Invocation& call, const std::string& path);

// Writes `bytes` to the file at `path`, or to standard output for "-". On
// failure says why on call.err and gives false.
bool WriteOutput(Invocation& call, const std::string& path, std::string_view bytes);

// The system's reason for `error`, for a message.
std::string ReasonOf(const platform::OsError& error);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_FILES_H_
