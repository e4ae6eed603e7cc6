// The floor: the system work that the tool's contract fixes, and nothing else.
// It opens, locks and reads the description file whole twice, creates and
// locks "Tavro.dat", writes 128 and 124 bytes, then 36 bytes per record, each
// in one call; with the listing it also writes a typical listing line per
// record through a buffer as large as the tool's. The record count comes from
// the command line, so nothing is parsed. It uses nothing of the C++ run-time,
// so that its start is the least a program of this machine pays.
//
//   chantab_floor RECORDS DESCRIPTION [LISTING]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floor_calls.h"

namespace {

using floor_calls::Check;
using floor_calls::kReadBlock;
using floor_calls::Write;

constexpr std::size_t kOutputBuffer = 4096;  // the tool's standard output buffer
constexpr char kListingLine[] = "Record: 0042, 474000, 06900, 256\r\n";
constexpr std::size_t kListingLength = sizeof kListingLine - 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: chantab_floor RECORDS DESCRIPTION [LISTING]\n", stderr);
    return 2;
  }
  const long records = std::atol(argv[1]);
  const bool listing = argc >= 4;
  // The tool allocates its read block too.
  char* block = static_cast<char*>(std::malloc(kReadBlock));
  Check(block != nullptr, "malloc");

  floor_calls::ReadWhole(argv[2], block);
  int table = floor_calls::CreateTable();
  floor_calls::ReadWhole(argv[2], block);

  char record[36];
  std::memset(record, 3, sizeof record);
  char output[kOutputBuffer + kListingLength];
  std::size_t pending = 0;
  for (long i = 0; i < records; ++i) {
    if (listing) {
      std::memcpy(output + pending, kListingLine, kListingLength);
      pending += kListingLength;
      if (pending >= kOutputBuffer) {
        Write(STDOUT_FILENO, output, pending);
        pending = 0;
      }
    }
    Write(table, record, sizeof record);
  }
  if (pending > 0) {
    Write(STDOUT_FILENO, output, pending);
  }
  Check(::close(table) == 0, "Tavro.dat");
  std::free(block);
  return 0;
}
