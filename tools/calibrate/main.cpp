// tilegrab-calibrate: calibration files for the tiles of a maps directory.

#include <iostream>
#include <string>
#include <vector>

#include "tools/calibrate/calibrate.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = tilegrab::run(args, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout && status == 0) {
    std::cerr << "tilegrab-calibrate: cannot write the summary\n";
    status = 1;
  }
  return status;
}
