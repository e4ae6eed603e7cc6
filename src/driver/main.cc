#include <new>

#include "driver/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  try {
    std::unique_ptr<chantab::platform::Host> host = chantab::platform::MakeNativeHost();
    return chantab::RunChantab(chantab::platform::NativeArguments(argc, argv), *host);
  } catch (const std::bad_alloc&) {
    return 1;  // not even the report could be built
  }
}
