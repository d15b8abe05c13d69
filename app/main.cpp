// Entry point of both editions: the edition is whichever this_edition()
// the program was linked with.
#include "app/driver.h"
#include "base/posix_clock.h"
#include "base/posix_console.h"
#include "base/posix_directories.h"
#include "base/posix_files.h"
#include "base/posix_programs.h"
#include "base/posix_signals.h"
#include "editions/edition.h"

int main(int argc, char** argv) {
  // The signals first: caught before anything can be asked of the others,
  // and given back only after the console has cleared its status line.
  tilegrab::PosixSignals signals;
  tilegrab::PosixConsole console;
  tilegrab::PosixClock clock(console, signals);
  tilegrab::PosixPrograms programs(console, signals);
  tilegrab::PosixFiles files(console, signals);
  tilegrab::PosixDirectories directories;
  int status = tilegrab::run_tilegrab(
      argc, argv, tilegrab::this_edition(),
      {console, clock, signals, programs, files, directories});
  console.flush();
  return status;
}
