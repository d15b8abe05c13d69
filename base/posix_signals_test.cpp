#include "base/posix_signals.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/ended_with.h"
#include "tests/posix_world.h"

namespace tilegrab {
namespace {

using testing::ended_with;
using testing::PosixWorld;
using testing::PosixWorldSignals;
using testing::Scratch;

TEST_F(PosixWorldSignals, SignalWhileWaitingEndsTheProgramAndTheRun) {
  PosixWorld world;
  // The program signals us, then waits far longer than the test may take;
  // it is ended, not waited out.
  EXPECT_EQ(
      ended_with([&] {
        world.run_program({"sh", "-c", "kill -INT $PPID; exec sleep 300"}, {});
      }),
      128 + SIGINT);
}

TEST_F(PosixWorldSignals, SignalBeforeAProgramStartsNone) {
  Scratch dir;
  PosixWorld world;
  raise(SIGINT);
  std::string marker = dir / "started";
  EXPECT_EQ(ended_with([&] {
              world.run_program({"touch", marker}, {});
            }),
            128 + SIGINT);
  EXPECT_FALSE(world.is_file(marker));
}

// A FIFO without a writer holds the opening up until a signal comes,
// which then ends the run.
TEST_F(PosixWorldSignals, SignalWhileAnOpeningWaitsEndsTheRun) {
  Scratch dir;
  std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PosixWorld world;
  std::string later = "(sleep 0.2; kill -INT " + std::to_string(getpid()) +
                      ") >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(later.c_str()), 0);
  EXPECT_EQ(ended_with([&] { world.open_read(fifo); }), 128 + SIGINT);
}

TEST_F(PosixWorldSignals, SignalBeforeAnOpeningEndsTheRun) {
  Scratch dir;
  std::ofstream(dir / "track") << "x";
  PosixWorld world;
  raise(SIGTERM);
  EXPECT_EQ(ended_with([&] { world.open_read(dir / "track"); }), 128 + SIGTERM);
}

TEST_F(PosixWorldSignals, NewWorldStartsWithoutThePreviousSignal) {
  {
    PosixWorld world;
    raise(SIGINT);
  }
  PosixWorld world;
  EXPECT_TRUE(world.run_program({"true"}, {}).succeeded());
}

}  // namespace
}  // namespace tilegrab
