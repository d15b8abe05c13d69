// gif2png: writes FILE.png beside each FILE.gif named on the command line.

#include <iostream>
#include <string>
#include <vector>

#include "tools/gif2png/convert.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = gif2png::run(args, std::cerr);
  std::cerr.flush();
  return status;
}
