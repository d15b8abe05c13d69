// Entry point of both editions: the edition is whichever this_edition()
// the program was linked with.
#include "app/driver.h"
#include "base/posix_world.h"
#include "editions/edition.h"

int main(int argc, char** argv) {
  tilegrab::PosixWorld world;
  int status =
      tilegrab::run_tilegrab(argc, argv, tilegrab::this_edition(), world);
  world.flush();
  return status;
}
