/*
 * Runs real shells and small scripts through PosixWorld and checks what comes back: the outcome
 * and status, the program chosen on PATH, the limits that end a run and the directory it runs in.
 * PATH and the SIGXFSZ setting belong to the whole test process, so a test that changes one sets
 * it again before it returns. Checks after such a change are EXPECTs, since a failed ASSERT would
 * return early and skip that step.
 */
#include "base/posix_programs.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/posix_world.h"

namespace tilegrab {
namespace {

using testing::PosixWorld;
using testing::Scratch;
using Words = std::vector<std::string>;

struct OutcomeCase {
  const char* what;
  Words argv;
  CommandStatus::Outcome outcome;
  int status;
};

TEST(PosixWorld, ThreeOutcomesOfAProgram) {
  Scratch dir;
  // Created without execute bits, so the search passes it over: the outcome is kNotFound, not the
  // kCannotRun of a program found but refused.
  std::ofstream(dir / "plain") << "#!/bin/sh\nexit 0\n";
  mkdir((dir / "subdir").c_str(), 0777);
  // A program killed by a signal gives 128 plus its number, here 128 + 9 = 137. The `test` row
  // ends with 0 only if both strings arrive unexpanded and equal. A program's own 127 looks like a
  // failed exec, so judge() reports kNotFound.
  const OutcomeCase cases[] = {
      {"success", {"sh", "-c", "exit 0"}, CommandStatus::kFinished, 0},
      {"own status", {"sh", "-c", "exit 3"}, CommandStatus::kFinished, 3},
      {"killed", {"sh", "-c", "kill -KILL $$"}, CommandStatus::kFinished, 137},
      {"arguments as they stand",
       {"test", "$(x) ;", "=", "$(x) ;"},
       CommandStatus::kFinished,
       0},
      {"exits as a failed exec would",
       {"sh", "-c", "exit 127"},
       CommandStatus::kNotFound,
       127},
      {"not on PATH",
       {"tilegrab-no-such-program"},
       CommandStatus::kNotFound,
       127},
      {"not executable", {dir / "plain"}, CommandStatus::kNotFound, 127},
      {"a directory", {dir / "subdir"}, CommandStatus::kNotFound, 127},
  };
  PosixWorld world;
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    CommandStatus got = world.run_program(c.argv, {});
    EXPECT_EQ(got.outcome, c.outcome);
    EXPECT_EQ(got.status, c.status);
  }
}

// Found as run_program would start it: on PATH, executable, a file.
TEST(PosixWorld, FindsProgramsOnThePath) {
  Scratch dir;
  std::ofstream(dir / "plain") << "#!/bin/sh\nexit 0\n";
  std::ofstream(dir / "runnable") << "#!/bin/sh\nexit 0\n";
  chmod((dir / "runnable").c_str(), 0755);
  mkdir((dir / "subdir").c_str(), 0777);
  PosixWorld world;
  EXPECT_TRUE(world.find_program("sh"));
  EXPECT_FALSE(world.find_program("tilegrab-no-such-program"));
  EXPECT_FALSE(world.find_program(""));
  EXPECT_TRUE(world.find_program(dir / "runnable"));
  EXPECT_FALSE(world.find_program(dir / "plain"));
  EXPECT_FALSE(world.find_program(dir / "subdir"));
  // Copied, because setenv may invalidate the string that getenv points to.
  std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The search must pass a missing directory, an empty entry (the working directory) and a
  // directory without the script before it reaches the last one.
  std::string dirs = "/nonexistent::" + (dir / "subdir") + ":" + (dir / "");
  setenv("PATH", dirs.c_str(), 1);
  EXPECT_TRUE(world.find_program("runnable"));
  EXPECT_FALSE(world.find_program("plain"));
  EXPECT_FALSE(world.find_program("sh"));
  setenv("PATH", saved.c_str(), 1);
}

// A program is looked up once, and again when PATH changes or the one
// found is gone.
TEST(PosixWorld, RunsTheProgramThatPathNamesNow) {
  Scratch first, second;
  auto program = [](const std::string& path, int status) {
    std::ofstream(path) << "#!/bin/sh\nexit " << status << "\n";
    chmod(path.c_str(), 0755);
  };
  program(first / "tilegrab-test-program", 3);
  program(second / "tilegrab-test-program", 4);
  std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  auto status_with = [&](PosixWorld& world, const std::string& dirs) {
    setenv("PATH", dirs.c_str(), 1);
    return world.run_program({"tilegrab-test-program"}, {}).status;
  };
  // One world serves all the runs, because the remembered path lives in the object; a new one for
  // each run would search afresh every time.
  PosixWorld world;
  const std::string both = first / "" + ":" + (second / "") + ":" + saved;
  EXPECT_EQ(status_with(world, both), 3);
  EXPECT_EQ(status_with(world, both), 3);
  // The remembered path is still executable here, so only the comparison of PATH strings leads to
  // the new search.
  EXPECT_EQ(status_with(world, second / "" + ":" + (first / "") + ":" + saved),
            4);
  EXPECT_EQ(status_with(world, both), 3);
  unlink((first / "tilegrab-test-program").c_str());
  // PATH is the same as in the run before; the missing script alone causes the search, which goes
  // on to the second directory.
  EXPECT_EQ(status_with(world, both), 4);
  unlink((second / "tilegrab-test-program").c_str());
  CommandStatus gone = world.run_program({"tilegrab-test-program"}, {});
  EXPECT_EQ(gone.outcome, CommandStatus::kNotFound);
  setenv("PATH", saved.c_str(), 1);
}

// What tilegrab ignores for itself, its programs get as they would from a
// shell.
TEST(PosixWorld, ProgramsGetTheFileSizeSignalBack) {
  // Set before the world exists: had SIGXFSZ been ignored from the start, spawn() would leave it
  // so for programs, and the shell would survive its own signal.
  void (*old_xfsz)(int) = signal(SIGXFSZ, SIG_DFL);
  {
    PosixWorld world;
    EXPECT_EQ(world.run_program({"sh", "-c", "kill -XFSZ $$"}, {}).status,
              128 + SIGXFSZ);
  }
  signal(SIGXFSZ, old_xfsz);
}

// A program past its deadline, or whose watched file grows beyond its
// bound, is ended at once, with what ended it.
TEST(PosixWorld, ProgramsAreEndedAtTheirBounds) {
  Scratch dir;
  PosixWorld world;
  double start = world.clock_seconds();
  // The deadline is a point on the world's clock, not a duration.
  CommandStatus late = world.run_program({"sleep", "30"}, {start + 0.3, "", 0});
  EXPECT_EQ(late.outcome, CommandStatus::kTimedOut);
  EXPECT_LT(world.clock_seconds() - start, 5.0);
  // A program that ignores SIGTERM gets SIGKILL a moment later.
  start = world.clock_seconds();
  // SIGTERM goes out at about 0.2 s and SIGKILL two seconds later, at about 2.2 s, well within the
  // 8 s allowed.
  CommandStatus stubborn =
      world.run_program({"sh", "-c", "trap '' TERM; while :; do sleep 1; done"},
                        {start + 0.2, "", 0});
  EXPECT_EQ(stubborn.outcome, CommandStatus::kTimedOut);
  EXPECT_LT(world.clock_seconds() - start, 8.0);
  std::string grows = dir / "grows";
  start = world.clock_seconds();
  CommandStatus large = world.run_program(
      {"sh", "-c", "while :; do echo 0123456789; done > '" + grows + "'"},
      {start + 20, grows, 4096});
  EXPECT_EQ(large.outcome, CommandStatus::kTooLarge);
  EXPECT_LT(world.clock_seconds() - start, 5.0);
  // Within its bounds a program ends as it ends.
  world.remove_file(grows);
  // The old file had to go first: a look before the shell truncates it could still find it too
  // large.
  CommandStatus quick =
      world.run_program({"sh", "-c", "echo 12 > '" + grows + "'; exit 3"},
                        {world.clock_seconds() + 20, grows, 4096});
  EXPECT_EQ(quick.outcome, CommandStatus::kFinished);
  EXPECT_EQ(quick.status, 3);
}

// A program given a directory held open runs in that directory, however
// its path was changed after the opening, and its watched file is named
// within it.
TEST(PosixWorld, ProgramsRunInTheirDirectoryByItsDescriptor) {
  Scratch dir;
  PosixWorld world;
  ASSERT_EQ(mkdir((dir / "work").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
  std::string reason;
  std::unique_ptr<OpenDirectory> work =
      world.open_directory(dir / "work", reason);
  ASSERT_TRUE(work) << reason;
  // The path now leads to `elsewhere`, while the open descriptor stays with the directory renamed
  // to `aside`.
  ASSERT_EQ(rename((dir / "work").c_str(), (dir / "aside").c_str()), 0);
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "work").c_str()), 0);
  ProgramLimits limits;
  limits.directory = work.get();
  CommandStatus wrote =
      world.run_program({"sh", "-c", "echo written > out"}, limits);
  EXPECT_TRUE(wrote.succeeded());
  EXPECT_EQ(world.read_prefix(dir / "aside/out", 100), "written\n");
  EXPECT_FALSE(world.is_file(dir / "elsewhere/out"));
  // The watched name is relative and is looked up through the descriptor; sought in tilegrab's own
  // directory it would not be found, and the run would end as kTimedOut.
  limits = {world.clock_seconds() + 20, "grows", 4096, work.get()};
  CommandStatus large = world.run_program(
      {"sh", "-c", "while :; do echo 0123456789; done > grows"}, limits);
  EXPECT_EQ(large.outcome, CommandStatus::kTooLarge);
  // tilegrab's own directory is not changed.
  EXPECT_FALSE(world.is_file("out"));
}

}  // namespace
}  // namespace tilegrab
