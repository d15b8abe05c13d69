// gif2png: writes FILE.png beside each FILE.gif named on the command line.

#include <malloc.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/gif2png/convert.h"
#include "tools/gif2png/files.h"

int main(int argc, char** argv) {
  tilegrab::remove_temporary_file_on_signals();
  // Past a file size limit a write fails (and is reported) rather than
  // killing the program with its temporary file in place.
  std::signal(SIGXFSZ, SIG_IGN);
  // The program runs for a moment: memory handed back to the system would
  // only be asked for again, each fresh page at a cost, and a multi-
  // threaded process handing memory back stalls all its threads.  So
  // large blocks come from the heap and the heap is not trimmed.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = gif2png::run(args, std::cout, std::cerr);
  std::cout.flush();
  std::cerr.flush();
  return std::cout ? status : 1;
}
