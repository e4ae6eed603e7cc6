#include "inspect/compile_for_test.h"

#include <vector>

#include "driver/run.h"
#include "table/format.h"
#include "testing/fake_host.h"

namespace chantab::inspect {

Compiled CompileDescription(std::string_view description, bool listing) {
  testing::FakeHost host;
  host.read_chunk = 4096;
  host.files["d.txt"] = std::string(description);
  std::vector<std::string> arguments = {"d.txt"};
  if (listing) {
    arguments.push_back("x");
  }
  int status = RunChantab(arguments, host);
  return {status, host.File(table::kFileName), host.out.text};
}

}  // namespace chantab::inspect
