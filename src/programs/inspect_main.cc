#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "programs/inspect_program.h"

int main(int argc, char** argv) {
  try {
    std::unique_ptr<chantab::platform::Host> host = chantab::platform::MakeNativeHost();
    chantab::platform::KeepRunningPastFileSizeLimit();
    chantab::platform::RemoveUnfinishedFileOnSignal();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return chantab::programs::RunInspectProgram(arguments, *host);
  } catch (...) {  // not even the host could be built: there is nowhere to say so
    return 1;
  }
}
