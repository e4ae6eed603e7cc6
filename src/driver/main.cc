#include <cstdio>
#include <exception>
#include <memory>

#include "driver/checks.h"
#include "driver/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::unique_ptr<chantab::platform::Host> host;
  try {
    host = chantab::platform::MakeNativeHost();
    return chantab::RunChantab(chantab::platform::NativeArguments(argc, argv), *host);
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
