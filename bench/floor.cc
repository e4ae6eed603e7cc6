// The floor: the system work that the tool's contract fixes, and nothing else.
// It opens, locks and reads the description file whole twice, creates and
// locks "Tavro.dat", writes 128 and 124 bytes, then 36 bytes per record, each
// in one call; with the listing it also writes a typical listing line per
// record through a buffer as large as the tool's. The record count comes from
// the command line, so nothing is parsed. It uses nothing of the C++ run-time
// and no heap (its read block is static), so that its start is the least a
// program of this machine pays.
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

char block[kReadBlock];

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: chantab_floor RECORDS DESCRIPTION [LISTING]\n", stderr);
    return 2;
  }
  const long records = std::atol(argv[1]);
  const bool listing = argc >= 4;
  floor_calls::ReadWhole(argv[2], block);
  int table = floor_calls::CreateTable();
  floor_calls::ReadWhole(argv[2], block);

  char record[36];
  std::memset(record, 3, sizeof record);
  floor_calls::Listing output;
  for (long i = 0; i < records; ++i) {
    if (listing) {
      output.Line();
    }
    Write(table, record, sizeof record);
  }
  output.Flush();
  Check(::close(table) == 0, "Tavro.dat");
  return 0;
}
