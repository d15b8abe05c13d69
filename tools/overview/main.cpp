// tilegrab-overview: one picture of all the tiles a maps directory holds.

#include <iostream>
#include <string>
#include <vector>

#include "tools/overview/overview.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = tilegrab::run(args, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout && status == 0) {
    std::cerr << "tilegrab-overview: cannot write the summary\n";
    status = 1;
  }
  return status;
}
