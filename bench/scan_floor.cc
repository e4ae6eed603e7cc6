// The floor plus the least any parser of the description has to do: between
// the record writes it finds each line's end with memchr and adds up the
// line's digits. It makes the floor's calls in the tool's order (the record
// pass reads a block whenever its lines run out), and writes one record for
// each line with a digit in front of any ";". On the generated files that is
// one record per number line, as the tool writes. With the listing it also
// writes the floor's listing line per record, through the same buffer. It
// shows what touching the bytes between the system calls costs on a machine,
// whatever the parser. Like the floor, it uses no heap.
//
//   chantab_scan_floor [RECORDS] DESCRIPTION [LISTING]
// A first argument of digits only is RECORDS: given it, the program takes the
// floor's place and fails unless it wrote as many.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floor_calls.h"

namespace {

using floor_calls::Check;
using floor_calls::kReadBlock;
using floor_calls::Write;

// Room for one block after a line that a block end cut.
char block[2 * kReadBlock];

bool AllDigits(const char* text) {
  return *text != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
}

}  // namespace

int main(int argc, char** argv) {
  const bool counted = argc >= 3 && AllDigits(argv[1]);
  const int first = counted ? 2 : 1;  // the description's place
  if (argc <= first || argc > first + 2) {
    std::fputs("usage: chantab_scan_floor [RECORDS] DESCRIPTION [LISTING]\n", stderr);
    return 2;
  }
  const char* path = argv[first];
  const long expected = counted ? std::atol(argv[1]) : -1;
  const bool listing = argc == first + 2;
  long records = 0;

  floor_calls::ReadWhole(path, block);
  int table = floor_calls::CreateTable();
  int description = floor_calls::OpenLocked(path);

  char record[36];
  std::memset(record, 3, sizeof record);
  floor_calls::Listing output;
  std::size_t held = 0;  // bytes of a cut line kept at the front of the block
  for (;;) {
    ssize_t count = ::read(description, block + held, kReadBlock);
    Check(count >= 0, path);
    const char* line = block;
    const char* end = block + held + count;
    for (;;) {
      const char* line_end =
          static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      if (line_end == nullptr) {
        if (count > 0) {
          break;
        }
        line_end = end;  // the last line, without a line end
      }
      unsigned sum = 0;
      bool digits = false;
      for (const char* p = line; p < line_end && *p != ';'; ++p) {
        unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit < 10) {
          sum = sum * 10 + digit;
          digits = true;
        }
      }
      if (digits) {
        if (listing) {
          output.Line();
        }
        record[0] = static_cast<char>(sum);
        Write(table, record, sizeof record);
        ++records;
      }
      if (line_end == end) {
        break;
      }
      line = line_end + 1;
    }
    if (count == 0) {
      break;
    }
    held = static_cast<std::size_t>(end - line);
    Check(held < kReadBlock, "a line longer than a block");
    std::memmove(block, line, held);
  }
  output.Flush();
  Check(::close(table) == 0 && ::close(description) == 0, "close");
  if (expected >= 0 && records != expected) {
    std::fprintf(stderr, "chantab_scan_floor: %ld records written, %ld expected\n", records,
                 expected);
    return 1;
  }
  return 0;
}
