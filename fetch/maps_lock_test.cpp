#include "fetch/maps_lock.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;

// The maps directory "maps/" opened in `world`.
std::unique_ptr<OpenDirectory> open_maps(FakeWorld& world,
                                         const std::string& path = "maps") {
  world.directories.insert(path);
  std::string reason;
  std::unique_ptr<OpenDirectory> maps =
      world.open_directory(path + "/", reason);
  EXPECT_TRUE(maps) << reason;
  return maps;
}

TEST(MapsLock, HeldForTheRunAndDroppedAfterIt) {
  FakeWorld world;
  std::unique_ptr<OpenDirectory> maps = open_maps(world);
  {
    std::unique_ptr<HeldLock> lock =
        hold_maps_directory("maps/", *maps, world, world);
    EXPECT_TRUE(lock);
    // The directory itself and its lock file.
    EXPECT_EQ(world.held,
              (std::set<std::string>{"maps", "maps/.tilegrab.lock"}));
    // A second run on the same directory meanwhile is refused.
    EXPECT_EQ(testing::ended_with(
                  [&] { hold_maps_directory("maps/", *maps, world, world); }),
              21);
  }
  EXPECT_TRUE(world.held.empty());
  EXPECT_TRUE(hold_maps_directory("maps/", *maps, world, world));
  EXPECT_EQ(world.out, "");
}

// Another holder of the directory, or of the file alone (a run of an
// earlier version), keeps the run out; so does a link at the lock file's
// name, which could otherwise switch the lock off.  Something else at the
// name leaves the directory's own lock, with a warning; only a file
// system without locks lets the run go on unlocked.
TEST(MapsLock, WhatIsThereDecides) {
  const struct {
    const char* what;
    std::function<void(FakeWorld&)> setup;
    int status;  // testing::kReturned: the run goes on
    bool held;
    const char* err;
  } cases[] = {
      {"another run holds the directory",
       [](FakeWorld& w) { w.locked_elsewhere.insert("my maps"); }, 21, false,
       "tilegrab: my maps/ is in use by another tilegrab run (it holds my "
       "maps/.tilegrab.lock); wait for that run to end or choose another maps "
       "directory with -md.\n"},
      {"an earlier version holds the file",
       [](FakeWorld& w) {
         w.locked_elsewhere.insert("my maps/.tilegrab.lock");
       },
       21, false,
       "tilegrab: my maps/ is in use by another tilegrab run (it holds my "
       "maps/.tilegrab.lock); wait for that run to end or choose another maps "
       "directory with -md.\n"},
      {"a planted link",
       [](FakeWorld& w) {
         w.planted["my maps/.tilegrab.lock"] =
             "a symbolic link of another user";
       },
       21, false,
       "tilegrab: my maps/.tilegrab.lock is a symbolic link, which may have "
       "been put there to switch the lock off; remove it or choose another "
       "maps directory with -md.\n"},
      {"a directory at the name",
       [](FakeWorld& w) { w.directories.insert("my maps/.tilegrab.lock"); },
       testing::kReturned, true,
       "tilegrab: can't lock my maps/.tilegrab.lock (Is a directory); going "
       "on under the lock of my maps/ itself, which runs of earlier tilegrab "
       "versions do not see.\n"},
      {"no locks at all", [](FakeWorld& w) { w.no_locks = true; },
       testing::kReturned, false,
       "tilegrab: can't lock my maps/.tilegrab.lock (No locks available); "
       "going on, but another run on my maps/ at the same time would not be "
       "noticed.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWorld world;
    std::unique_ptr<OpenDirectory> maps = open_maps(world, "my maps");
    c.setup(world);
    std::unique_ptr<HeldLock> lock;
    EXPECT_EQ(testing::ended_with([&] {
                lock = hold_maps_directory("my maps/", *maps, world, world);
              }),
              c.status);
    EXPECT_EQ(lock != nullptr, c.held);
    EXPECT_EQ(world.err, c.err);
    EXPECT_EQ(world.out, "");
  }
}

// The path naming another directory than the one held ends the run;
// naming the same, or nothing, does not.
TEST(MapsLock, ConfirmSeesAReplacedDirectory) {
  FakeWorld world;
  std::unique_ptr<OpenDirectory> maps = open_maps(world);
  MapsLock lock("maps/", *maps, world, world);
  ASSERT_TRUE(lock.held());
  lock.confirm();
  world.directories.erase("maps");
  lock.confirm();
  EXPECT_EQ(world.err, "");
  world.directories.insert("maps");
  world.renew_directory("maps");
  EXPECT_EQ(testing::ended_with([&] { lock.confirm(); }), 21);
  EXPECT_EQ(world.err,
            "tilegrab: maps/ is no longer the directory this run started in "
            "(it was moved or replaced during the run); ending here, so that "
            "no tile goes elsewhere: run again with --resume.\n");
}

}  // namespace
}  // namespace tilegrab
