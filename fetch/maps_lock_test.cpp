#include "fetch/maps_lock.h"

#include <gtest/gtest.h>

#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;

TEST(MapsLock, HeldForTheRunAndDroppedAfterIt) {
  FakeWorld world;
  world.directories.insert("maps");
  {
    std::unique_ptr<HeldLock> lock = hold_maps_directory("maps/", world, world);
    EXPECT_TRUE(lock);
    EXPECT_EQ(world.held, std::set<std::string>{"maps/.tilegrab.lock"});
    // A second run on the same directory meanwhile is refused.
    EXPECT_EQ(testing::ended_with(
                  [&] { hold_maps_directory("maps/", world, world); }),
              21);
  }
  EXPECT_TRUE(world.held.empty());
  EXPECT_TRUE(hold_maps_directory("maps/", world, world));
  EXPECT_EQ(world.out, "");
}

TEST(MapsLock, AnotherRunHoldsIt) {
  FakeWorld world;
  world.directories.insert("my maps");
  world.locked_elsewhere.insert("my maps/.tilegrab.lock");
  EXPECT_EQ(testing::ended_with(
                [&] { hold_maps_directory("my maps/", world, world); }),
            21);
  EXPECT_EQ(world.err,
            "tilegrab: my maps/ is in use by another tilegrab run (it holds "
            "my maps/.tilegrab.lock); wait for that run to end or choose "
            "another maps directory with -md.\n");
  EXPECT_EQ(world.out, "");
}

TEST(MapsLock, NoLockAtAllLetsTheRunGoOn) {
  FakeWorld world;
  world.directories.insert("maps");
  world.directories.insert("maps/.tilegrab.lock");
  EXPECT_EQ(hold_maps_directory("maps/", world, world), nullptr);
  EXPECT_EQ(world.err,
            "tilegrab: can't lock maps/.tilegrab.lock (Is a directory); going "
            "on, but another run on maps/ at the same time would not be "
            "noticed.\n");
  EXPECT_EQ(world.out, "");
}

}  // namespace
}  // namespace tilegrab
