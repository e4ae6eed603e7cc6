#include <memory>
#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  try {
    std::unique_ptr<chantab::platform::Host> host = chantab::platform::MakeNativeHost();
    chantab::platform::KeepRunningPastFileSizeLimit();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return chantab::inspect::RunInspect(arguments, *host);
  } catch (...) {  // not even the host could be built: there is nowhere to say so
    return 1;
  }
}
