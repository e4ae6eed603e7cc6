#include <iostream>
#include <string>
#include <vector>

#include "inspect/inspect.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return chantab::inspect::RunInspect(arguments, std::cout, std::cerr);
}
