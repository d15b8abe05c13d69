/*
 * Checks that clock readings do not decrease and that a signal raised before a long pause ends the
 * run.
 */
#include "base/posix_clock.h"

#include <signal.h>

#include <gtest/gtest.h>

#include "tests/ended_with.h"
#include "tests/posix_world.h"

namespace tilegrab {
namespace {

using testing::ended_with;
using testing::PosixWorld;
using testing::PosixWorldSignals;

TEST(PosixWorld, ClockNeverGoesBack) {
  PosixWorld world;
  double first = world.clock_seconds();
  double second = world.clock_seconds();
  EXPECT_LE(first, second);
}

TEST_F(PosixWorldSignals, SignalBeforeThePauseEndsTheRun) {
  PosixWorld world;
  raise(SIGTERM);
  // SIGTERM is 15, so the status is 143, reached without sitting out the 300 seconds.
  EXPECT_EQ(ended_with([&] { world.sleep_seconds(300); }), 128 + SIGTERM);
}

}  // namespace
}  // namespace tilegrab
