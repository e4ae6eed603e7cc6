// A whole run in memory on arbitrary description bytes, once with the listing
// and once without, read in different chunk sizes. Whatever the bytes: the
// exit status and record count that a plain split into lines and the two line
// rules give (never a platform failure: the host does not fail), the same
// table from both runs, 252 + 36 bytes per record, the table name in the
// header, one listing line per record that shows that record, and the check's
// message last.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_rules.h"
#include "driver/run.h"
#include "listing/listing_line.h"
#include "table/format.h"
#include "testing/fake_host.h"

namespace {

using chantab::testing::FakeHost;

struct Outcome {
  int status;
  std::optional<std::string> table;
  std::string out;
  std::string err;
};

Outcome RunOn(std::string_view description, bool listing, std::size_t read_chunk) {
  FakeHost host;
  host.read_chunk = read_chunk;
  host.files["lineup.txt"] = std::string(description);
  std::vector<std::string> arguments{"lineup.txt"};
  if (listing) {
    arguments.push_back("x");
  }
  int status = chantab::RunChantab(arguments, host);
  return Outcome{status, host.File("Tavro.dat"), host.out.text, host.err.text};
}

// What a run must come to, from the bytes split into lines the plain way:
// LF ends a line, every CR goes, the first Ctrl-Z ends the file.
struct Expected {
  int status = 0;
  std::string name;
  std::size_t records = 0;
};

Expected Expect(std::string_view description) {
  std::vector<std::string> lines(1);
  for (char c : description.substr(0, description.find('\x1a'))) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }

  Expected expected;
  for (const std::string& line : lines) {
    std::optional<std::string> candidate = chantab::description::NameCandidate(line);
    if (candidate && !candidate->empty()) {
      expected.name = *candidate;
      break;
    }
  }
  if (expected.name.empty() || expected.name.size() > chantab::table::kMaxNameLength) {
    expected.status = expected.name.empty() ? 2 : 3;
    return expected;
  }
  for (const std::string& line : lines) {
    switch (chantab::description::ApplyRecordRule(line).result) {
      case chantab::description::NumberLine::Result::kIgnored:
        break;
      case chantab::description::NumberLine::Result::kNumbers:
        ++expected.records;
        break;
      default:
        expected.status = 4;
        return expected;
    }
  }
  return expected;
}

[[noreturn]] void Fail(const char* what, const Outcome& outcome) {
  std::fprintf(stderr, "%s (status %d, table %s of %zu bytes)\nstdout: %s\nstderr: %s\n", what,
               outcome.status, outcome.table ? "written" : "not written",
               outcome.table ? outcome.table->size() : 0, outcome.out.c_str(), outcome.err.c_str());
  std::abort();
}

// The message a check with `status` ends standard output with, if any.
std::optional<std::string_view> MessageOf(const Outcome& outcome) {
  switch (outcome.status) {
    case 0:
      return std::string_view();
    case 2:
      return "Missing \"Name = ...\"\r\n";
    case 3:
      return "name is too long\"\r\n";
    case 4:
      for (std::string_view message : {"Conversion error\r\n", "Too many numbers on a line\r\n"}) {
        if (outcome.out.ends_with(message)) {
          return message;
        }
      }
      Fail("status 4 without its message", outcome);
    default:
      return std::nullopt;
  }
}

void CheckOne(const Outcome& outcome, bool listing, const Expected& expected) {
  std::optional<std::string_view> message = MessageOf(outcome);
  if (!message || !outcome.err.empty() || outcome.status != expected.status) {
    Fail("not the outcome expected", outcome);
  }
  if (outcome.status == 2 || outcome.status == 3) {
    if (outcome.table || outcome.out != *message) {
      Fail("a name check left more than its message", outcome);
    }
    return;
  }

  if (!outcome.table) {
    Fail("no table", outcome);
  }
  const std::string& table = *outcome.table;
  if (table.size() < chantab::table::kHeaderSize ||
      (table.size() - chantab::table::kHeaderSize) % chantab::table::kRecordSize != 0 ||
      !table.starts_with(chantab::table::EncodeHeaderBlockA())) {
    Fail("not a table", outcome);
  }
  if ((table.size() - chantab::table::kHeaderSize) / chantab::table::kRecordSize !=
      expected.records) {
    Fail("not a record for each number line", outcome);
  }
  std::string_view block_b = std::string_view(table).substr(chantab::table::kHeaderBlockASize,
                                                            chantab::table::kHeaderBlockBSize);
  if (chantab::table::DecodeName(block_b) != expected.name.substr(0, expected.name.find('\0'))) {
    Fail("not the table name", outcome);
  }
  std::string expected_out;
  if (listing) {
    for (std::size_t offset = chantab::table::kHeaderSize; offset < table.size();
         offset += chantab::table::kRecordSize) {
      std::string_view bytes = std::string_view(table).substr(offset, chantab::table::kRecordSize);
      expected_out += chantab::listing::ListingLine(chantab::table::DecodeRecord(bytes)) + "\r\n";
    }
  }
  expected_out += *message;
  if (outcome.out != expected_out) {
    Fail(listing ? "the listing does not show the records written" : "stray output", outcome);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view description(reinterpret_cast<const char*>(data), size);
  // Reads of 7 bytes split lines, CR LF pairs and blocks; reads of 64 KiB do not.
  Outcome listed = RunOn(description, true, 7);
  Outcome plain = RunOn(description, false, std::size_t{64} * 1024);
  Expected expected = Expect(description);
  CheckOne(listed, true, expected);
  CheckOne(plain, false, expected);
  if (listed.status != plain.status || listed.table != plain.table) {
    Fail("the listing changed the run", plain);
  }
  return 0;
}
