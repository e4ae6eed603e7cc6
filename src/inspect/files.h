// Reading and writing the files a command names, through the platform layer,
// with the system's reason on failure. "-" names a standard stream.
#ifndef CHANTAB_INSPECT_FILES_H_
#define CHANTAB_INSPECT_FILES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// The table in the file at `path` ("-": standard input), reported as ReadInput does.
std::optional<table::DecodedTable> LoadTable(Invocation& call, const std::string& path);

// Writes `bytes` to the file at `path`, or to standard output for "-". On
// failure says why on call.err and gives false.
bool WriteOutput(Invocation& call, const std::string& path, std::string_view bytes);

// The system's reason for `error`, for a message.
std::string ReasonOf(const platform::OsError& error);

}  // namespace chantab::inspect

#endif  // CHANTAB_INSPECT_FILES_H_
