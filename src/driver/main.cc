#include <cstdio>
#include <exception>
#include <memory>

#include "description/line_reader.h"
#include "driver/checks.h"
#include "driver/run.h"
#include "platform/platform.h"

namespace {

// The program's read block, zero pages until a read fills them: the heap need
// not grow for it. Placed after every other zeroed variable, so that a short
// file lands on the page they share with the image's data, already in use.
#ifdef __ELF__
[[gnu::section(".lbss")]]
#endif
char read_block[chantab::description::LineReader::kBlockSize];

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<chantab::platform::Host> host;
  try {
    host = chantab::platform::MakeNativeHost();
    // A table write past the file-size limit must end in the failure report,
    // not in a signal that leaves a cut table without a word.
    chantab::platform::KeepRunningPastFileSizeLimit();
    return chantab::RunChantab(chantab::platform::NativeArguments(argc, argv), *host, read_block);
  } catch (const std::exception& failure) {
    if (host) {
      return chantab::ReportEscaped(&failure, *host);
    }
    std::fprintf(stderr, "%s\n", failure.what());  // no host: only its making can have failed
  } catch (...) {
    if (host) {
      return chantab::ReportEscaped(nullptr, *host);
    }
  }
  return chantab::kExitFailure;
}
