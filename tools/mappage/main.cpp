// tilegrab-mappage: a map page for a maps directory, opened from the disk.

#include <iostream>
#include <string>
#include <vector>

#include "tools/mappage/mappage.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status =
      tilegrab::run(args, TILEGRAB_DEFAULT_LEAFLET_DIR, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout && status == 0) {
    std::cerr << "tilegrab-mappage: cannot write the summary\n";
    status = 1;
  }
  return status;
}
