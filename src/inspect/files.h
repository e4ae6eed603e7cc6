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

// A table of consistent size (the 252-byte header and whole 36-byte
// records) whose header holds every value that every table has: all its
// bytes but the name's.
bool IsWholeTable(std::string_view bytes);

// True when at least 3 in 4 of the header's fixed bytes that the file
// reaches hold the values every table has: a table, perhaps cut short or
// with stray bytes in its header.
bool LooksLikeTable(std::string_view bytes);

// How a TABLE operand is read; every command that takes a TABLE, and the
// page, reads it by this one rule. A whole table is a table. Any other file
// that chantab compiles is a description, whatever bytes it is padded with.
// A file chantab does not compile is still a table, to be told what is
// wrong with it, when it looks like one (cut short inside its header, it is
// refused as a truncated table); otherwise it is refused with chantab's own
// words for where it stops, since chantab reads every file as a
// description (a control byte is a blank to it).
struct TableReading {
  enum class Kind { kTable, kDescription, kRefused };
  Kind kind;
  // kDescription: the table chantab makes of it; kRefused: why, in one line.
  std::string bytes_or_reason;
};
TableReading ReadTableBytes(std::string_view bytes);

// True when ReadTableBytes takes `bytes` as a table file.
bool IsTable(std::string_view bytes);

// The bytes of the table that a TABLE operand gives: a table file as it is,
// or a description, compiled in memory by chantab's own code. Every command
// that takes a TABLE reads it here. A file that cannot be read or that
// ReadTableBytes refuses fails: said in one line on call.err, nullopt.
std::optional<std::string> ReadTable(Invocation& call, const std::string& path);

// The table that ReadTable gives, decoded.
std::optional<table::DecodedTable> LoadTable(Invocation& call, const std::string& path);

// What keeps the table from being any table of whole records: a header cut
// short, or bytes after the last whole record. Each text names its offset.
std::vector<std::string> ShapeProblems(const table::DecodedTable& table);

// "0x4E".
std::string HexByte(std::uint8_t byte);
// "record 3, file offset 368" or "header block B, file offset 140".
std::string TablePlace(std::size_t file_offset);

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

// The system's reason for `error`, for a message.
std::string ReasonOf(const platform::OsError& error);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_FILES_H_
