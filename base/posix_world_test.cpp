#include "base/posix_world.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/ended_with.h"

namespace tilegrab {
namespace {

using testing::ended_with;
using Words = std::vector<std::string>;

// A scratch directory, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/tilegrab-world-XXXXXX";
    const char* made = mkdtemp(name);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/nonexistent";
  }
  ~Scratch() {
    std::string command = "rm -rf '" + path_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

// Sends one of our descriptors into a file until destroyed.
class Captured {
 public:
  Captured(int fd, const std::string& path) : fd_(fd), path_(path) {
    std::fflush(nullptr);
    saved_ = dup(fd);
    int file =
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
    EXPECT_GE(file, 0);
    dup2(file, fd);
    close(file);
  }
  ~Captured() { restore(); }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  // What reached the file; the descriptor is ours again.
  std::string text() {
    restore();
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }

  int fd_;
  std::string path_;
  int saved_ = -1;
};

struct OutcomeCase {
  const char* what;
  Words argv;
  CommandStatus::Outcome outcome;
  int status;
};

TEST(PosixWorld, ThreeOutcomesOfAProgram) {
  Scratch dir;
  std::ofstream(dir / "plain") << "#!/bin/sh\nexit 0\n";
  mkdir((dir / "subdir").c_str(), 0777);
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
  std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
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
  PosixWorld world;
  const std::string both = first / "" + ":" + (second / "") + ":" + saved;
  EXPECT_EQ(status_with(world, both), 3);
  EXPECT_EQ(status_with(world, both), 3);
  EXPECT_EQ(status_with(world, second / "" + ":" + (first / "") + ":" + saved),
            4);
  EXPECT_EQ(status_with(world, both), 3);
  unlink((first / "tilegrab-test-program").c_str());
  EXPECT_EQ(status_with(world, both), 4);
  unlink((second / "tilegrab-test-program").c_str());
  CommandStatus gone = world.run_program({"tilegrab-test-program"}, {});
  EXPECT_EQ(gone.outcome, CommandStatus::kNotFound);
  setenv("PATH", saved.c_str(), 1);
}

TEST(PosixWorld, AppendsWholeLinesAndRefusesADevice) {
  Scratch dir;
  PosixWorld world;
  {
    std::unique_ptr<AppendFile> file = world.open_append(dir / "index");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->append("one\r\n"));
    EXPECT_TRUE(file->append("two\r\n"));
  }
  EXPECT_EQ(world.read_prefix(dir / "index", 100), "one\r\ntwo\r\n");
  EXPECT_EQ(world.read_prefix(dir / "index", 4), "one\r");
  // A device at the index's name is never written to (a full disk is
  // the file size limit's test).
  EXPECT_FALSE(world.open_append("/dev/full"));
  EXPECT_EQ(world.append_failure("/dev/full"),
            "/dev/full is a device, not a regular file");
  EXPECT_FALSE(world.open_append(dir / "missing/index"));
  EXPECT_EQ(world.read_prefix(dir / "missing", 10), std::nullopt);
  EXPECT_EQ(world.read_prefix(dir / "", 10), std::nullopt);
}

// Files of several read blocks, read whole or cut at the limit.
TEST(PosixWorld, ReadsUpToTheLimitAcrossBlocks) {
  Scratch dir;
  PosixWorld world;
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ",";
  {
    std::unique_ptr<AppendFile> file = world.open_append(dir / "track");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->append(text));
  }
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{65537},
        std::size_t{200001}, text.size(), text.size() + 1,
        std::size_t{64} << 20}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(world.read_prefix(dir / "track", limit), text.substr(0, limit));
  }
}

// A file read piece by piece to its end; a directory opens but does not
// read; a missing file does not open.
TEST(PosixWorld, ReadsAFileInPieces) {
  Scratch dir;
  std::string text(150000, 'x');
  text += "end";
  std::ofstream(dir / "track", std::ios::binary) << text;
  PosixWorld world;
  std::unique_ptr<ReadFile> file = world.open_read(dir / "track");
  ASSERT_TRUE(file);
  std::string read;
  char piece[65536];
  for (;;) {
    std::ptrdiff_t n = file->read(piece, sizeof piece);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, static_cast<std::ptrdiff_t>(sizeof piece));
    if (n == 0) break;
    read.append(piece, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(read, text);
  std::unique_ptr<ReadFile> directory = world.open_read(dir / "");
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->read(piece, sizeof piece), -1);
  EXPECT_FALSE(world.open_read(dir / "missing"));
}

// Each line reaches the file that the path names when the line is
// written: a maps directory removed and made anew during a run gets the
// lines that follow, and one that is gone fails them.
TEST(PosixWorld, AppendsReachTheFileThePathNamesNow) {
  Scratch dir;
  PosixWorld world;
  ASSERT_TRUE(world.make_directory(dir / "maps"));
  std::string index = dir / "maps/maps.txt";
  std::unique_ptr<AppendFile> file = world.open_append(index);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->append("one\r\n"));
  std::string remake =
      "rm -rf '" + dir / "maps" + "' && mkdir '" + dir / "maps" + "'";
  ASSERT_EQ(std::system(remake.c_str()), 0);
  EXPECT_TRUE(file->append("two\r\n"));
  EXPECT_EQ(world.read_prefix(index, 100), "two\r\n");
  std::string remove = "rm -rf '" + dir / "maps" + "'";
  ASSERT_EQ(std::system(remove.c_str()), 0);
  EXPECT_FALSE(file->append("three\r\n"));
  EXPECT_FALSE(world.is_file(index));
}

TEST(PosixWorld, ShortWriteLeavesNoPartOfALine) {
  Scratch dir;
  PosixWorld world;
  std::unique_ptr<AppendFile> file = world.open_append(dir / "index");
  ASSERT_TRUE(file);
  // A file size limit of 8 bytes lets three bytes of the second line in,
  // as a disk filling up would.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  small.rlim_cur = 8;
  void (*old_xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool first = file->append("one\r\n");
  bool second = file->append("two\r\n");
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_xfsz);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(world.read_prefix(dir / "index", 100), "one\r\n");
  // Once there is room again, the next line follows the last whole one.
  EXPECT_TRUE(file->append("three\r\n"));
  EXPECT_EQ(world.read_prefix(dir / "index", 100), "one\r\nthree\r\n");
}

TEST(PosixWorld, ReadsAWholeFileWithAGenerousLimit) {
  Scratch dir;
  std::string big(200000, 'x');
  big += "end";
  std::ofstream(dir / "big", std::ios::binary) << big;
  PosixWorld world;
  EXPECT_EQ(world.read_prefix(dir / "big", SIZE_MAX), big);
  EXPECT_EQ(world.read_prefix(dir / "big", 70000), big.substr(0, 70000));
}

// The status line on standard error, and everything that clears it first.
TEST(PosixWorld, StatusLineIsClearedBeforeAnythingElse) {
  Scratch dir;
  std::string err, out;
  {
    Captured captured_err(STDERR_FILENO, dir / "err");
    Captured captured_out(STDOUT_FILENO, dir / "out");
    PosixWorld world;
    world.show_status("tile 1/3");
    world.show_status("tile 2/3");
    world.print("stdout\n");
    world.print_error("one\n");
    world.show_status("tile 3/3");
    world.print_error("two\n");
    world.show_status("");
    world.show_status("last");
    world.show_status("");
    world.show_status("left over");
    world.flush();
    out = captured_out.text();
    err = captured_err.text();
  }
  EXPECT_EQ(out, "stdout\n");
  EXPECT_EQ(err,
            "\r\033[Ktile 1/3"
            "\r\033[Ktile 2/3"
            "\r\033[K"  // before the print
            "one\n"
            "\r\033[Ktile 3/3"
            "\r\033[Ktwo\n"
            "\r\033[Klast\r\033[K"
            "\r\033[Kleft over");
}

TEST(PosixWorld, StatusLineLeftShownIsClearedAtTheEnd) {
  Scratch dir;
  Captured captured(STDERR_FILENO, dir / "err");
  {
    PosixWorld world;
    world.show_status("tile 1/1");
  }
  EXPECT_EQ(captured.text(), "\r\033[Ktile 1/1\r\033[K");
}

TEST(PosixWorld, StandardErrorIsATerminalOrNot) {
  Scratch dir;
  PosixWorld world;
  {
    Captured captured(STDERR_FILENO, dir / "err");
    EXPECT_FALSE(world.error_is_terminal());
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const char* name = ptsname(master);
  ASSERT_NE(name, nullptr);
  {
    Captured captured(STDERR_FILENO, name);
    EXPECT_TRUE(world.error_is_terminal());
  }
  close(master);
}

// The width is the terminal's, asked anew each time; a file has none.
TEST(PosixWorld, TheWidthOfTheTerminalOnStandardError) {
  Scratch dir;
  PosixWorld world;
  {
    Captured captured(STDERR_FILENO, dir / "err");
    EXPECT_EQ(world.error_columns(), 0);
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const char* name = ptsname(master);
  ASSERT_NE(name, nullptr);
  {
    Captured captured(STDERR_FILENO, name);
    for (int columns : {40, 132}) {
      struct winsize size {};
      size.ws_row = 24;
      size.ws_col = static_cast<unsigned short>(columns);
      ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
      EXPECT_EQ(world.error_columns(), columns);
    }
  }
  close(master);
}

TEST(PosixWorld, ClockNeverGoesBack) {
  PosixWorld world;
  double first = world.clock_seconds();
  double second = world.clock_seconds();
  EXPECT_LE(first, second);
}

TEST(PosixWorld, StampTellsARewrittenFileFromTheSame) {
  Scratch dir;
  PosixWorld world;
  std::string path = dir / "tile.png";
  EXPECT_EQ(world.file_stamp(path), std::nullopt);
  std::ofstream(path) << "old";
  std::optional<FileStamp> old = world.file_stamp(path);
  ASSERT_TRUE(old);
  EXPECT_EQ(world.file_stamp(path), old);
  EXPECT_EQ(old->size, 3);
  // Replaced by a file renamed into place, as the converter writes.
  std::ofstream(dir / "tile.png.new") << "new";
  ASSERT_EQ(rename((dir / "tile.png.new").c_str(), path.c_str()), 0);
  EXPECT_NE(world.file_stamp(path), old);
  EXPECT_EQ(world.file_stamp(dir / ""), std::nullopt);
}

// A file size limit (ulimit -f) makes the write that crosses it fail as a
// full disk would, rather than killing tilegrab without a word.  In a
// child process: the limit cannot be raised again there.
TEST(PosixWorldDeathTest, FileSizeLimitFailsTheWrite) {
  Scratch dir;
  std::string path = dir / "index";
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_DFL);
        PosixWorld world;
        std::unique_ptr<AppendFile> file = world.open_append(path);
        // The file ends at the limit: not one more byte fits.
        struct rlimit small {};
        small.rlim_cur = small.rlim_max = 5;
        bool first = file && file->append("one\r\n");
        bool refused =
            setrlimit(RLIMIT_FSIZE, &small) == 0 && !file->append("two\r\n");
        std::_Exit(first && refused && world.read_prefix(path, 100) == "one\r\n"
                       ? 0
                       : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// What tilegrab ignores for itself, its programs get as they would from a
// shell.
TEST(PosixWorld, ProgramsGetTheFileSizeSignalBack) {
  void (*old_xfsz)(int) = signal(SIGXFSZ, SIG_DFL);
  {
    PosixWorld world;
    EXPECT_EQ(world.run_program({"sh", "-c", "kill -XFSZ $$"}, {}).status,
              128 + SIGXFSZ);
  }
  signal(SIGXFSZ, old_xfsz);
}

TEST(PosixWorld, LockHeldByOneHolderAtATime) {
  Scratch dir;
  PosixWorld world;
  std::string path = dir / "lock";
  {
    FileLock first = world.lock_file(path);
    ASSERT_EQ(first.result, FileLock::kHeld);
    EXPECT_TRUE(first.lock);
    EXPECT_TRUE(world.is_file(path));
    // Another open of the file is another holder, as another process is.
    EXPECT_EQ(world.lock_file(path).result, FileLock::kTaken);
  }
  EXPECT_EQ(world.lock_file(path).result, FileLock::kHeld);
  FileLock on_directory = world.lock_file(dir / "");
  EXPECT_EQ(on_directory.result, FileLock::kFailed);
  EXPECT_EQ(on_directory.reason, "Is a directory");
  EXPECT_EQ(world.lock_file(dir / "missing/lock").result, FileLock::kFailed);
}

TEST(PosixWorld, DirectoryModeFollowsTheUmask) {
  Scratch dir;
  PosixWorld world;
  mode_t old = umask(027);
  EXPECT_TRUE(world.make_directory(dir / "maps/"));
  umask(old);
  struct stat st;
  ASSERT_EQ(stat((dir / "maps").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_FALSE(world.make_directory(dir / "a/b/"));
  EXPECT_FALSE(world.is_file(dir / "maps"));
}

// Signals caught from a clean start, whatever this test program inherited.
class PosixWorldSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
  }
};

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

TEST_F(PosixWorldSignals, SignalBeforeThePauseEndsTheRun) {
  PosixWorld world;
  raise(SIGTERM);
  EXPECT_EQ(ended_with([&] { world.sleep_seconds(300); }), 128 + SIGTERM);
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

namespace tilegrab {
namespace {

// A program past its deadline, or whose watched file grows beyond its
// bound, is ended at once, with what ended it.
TEST(PosixWorld, ProgramsAreEndedAtTheirBounds) {
  Scratch dir;
  PosixWorld world;
  double start = world.clock_seconds();
  CommandStatus late = world.run_program({"sleep", "30"}, {start + 0.3, "", 0});
  EXPECT_EQ(late.outcome, CommandStatus::kTimedOut);
  EXPECT_LT(world.clock_seconds() - start, 5.0);
  // A program that ignores SIGTERM gets SIGKILL a moment later.
  start = world.clock_seconds();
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
  CommandStatus quick =
      world.run_program({"sh", "-c", "echo 12 > '" + grows + "'; exit 3"},
                        {world.clock_seconds() + 20, grows, 4096});
  EXPECT_EQ(quick.outcome, CommandStatus::kFinished);
  EXPECT_EQ(quick.status, 3);
}

// Planted names are refused without blocking and without writing through
// them: a FIFO, another user's link, a device; the user's own link is
// followed to a regular file.
TEST(PosixWorld, PlantedNamesAreRefused) {
  Scratch dir;
  PosixWorld world;
  std::string outside = dir / "outside";
  {
    std::ofstream f(outside);
    f << "untouched";
  }
  std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string foreign = dir / "foreign";
  ASSERT_EQ(symlink(outside.c_str(), foreign.c_str()), 0);
  bool can_give_away = lchown(foreign.c_str(), getuid() + 4242, -1) == 0;
  std::string own = dir / "own";
  ASSERT_EQ(symlink((dir / "own-target").c_str(), own.c_str()), 0);
  EXPECT_FALSE(world.open_append(fifo));
  EXPECT_EQ(world.append_failure(fifo),
            fifo + " is a FIFO, not a regular file");
  FileLock lock = world.lock_file(fifo);
  EXPECT_EQ(lock.result, FileLock::kFailed);
  EXPECT_EQ(lock.reason, "a FIFO, not a regular file");
  if (can_give_away) {
    EXPECT_FALSE(world.open_append(foreign));
    EXPECT_EQ(world.append_failure(foreign),
              foreign + " is a symbolic link of another user");
    EXPECT_EQ(world.lock_file(foreign).result, FileLock::kFailed);
  }
  std::unique_ptr<AppendFile> through = world.open_append(own);
  ASSERT_TRUE(through);
  EXPECT_TRUE(through->append("line\r\n"));
  EXPECT_EQ(world.read_prefix(dir / "own-target", 100), "line\r\n");
  EXPECT_EQ(world.read_prefix(outside, 100), "untouched");
}

// The private directory is the user's alone; removing it removes what it
// holds, never what a link in it points to.
TEST(PosixWorld, PrivateDirectory) {
  Scratch dir;
  PosixWorld world;
  std::string reason;
  std::optional<std::string> made =
      world.make_private_directory(dir / "work-", reason);
  ASSERT_TRUE(made) << reason;
  struct stat st;
  ASSERT_EQ(stat(made->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(made->starts_with(dir / "work-"));
  EXPECT_EQ(made->size(), (dir / "work-").size() + 6);
  EXPECT_TRUE(world.directory_stamp(*made));
  std::string outside = dir / "outside";
  {
    std::ofstream f(outside);
    f << "kept";
  }
  ASSERT_EQ(symlink(outside.c_str(), (*made + "/link").c_str()), 0);
  {
    std::ofstream f(*made + "/tile.gif");
    f << "GIF";
  }
  std::vector<std::string> names = world.directory_names(dir / "");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"outside",
                                             made->substr((dir / "").size())}));
  world.remove_private_directory(*made);
  EXPECT_FALSE(world.directory_stamp(*made));
  EXPECT_EQ(world.read_prefix(outside, 100), "kept");
  // A link in the directory's place is left alone.
  ASSERT_EQ(symlink(dir.operator/("").c_str(), made->c_str()), 0);
  world.remove_private_directory(*made);
  EXPECT_TRUE(world.directory_stamp(*made));
  EXPECT_EQ(world.read_prefix(outside, 100), "kept");
}

// In a sticky directory a rename may not replace another user's name;
// the reason says so rather than the system's "Operation not permitted".
// Only root can make another user's name, and the rename is then tried
// as that other user, in a child.
TEST(PosixWorld, RenameOntoAnotherUsersNameInAStickyDirectorySaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make two users' files";
  Scratch dir;
  ASSERT_EQ(::chmod((dir / "").c_str(), 01777), 0);
  const std::string png = dir / "tile.png";
  ASSERT_EQ(symlink("/nonexistent", png.c_str()), 0);  // root's link
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
    const std::string made = dir / "new.png";
    int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) _exit(3);
    ::close(fd);
    PosixWorld world;
    std::string reason;
    if (world.rename_file(made, png, reason)) _exit(4);
    _exit(reason == "a file of another user is in the way" ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st;
  ASSERT_EQ(lstat(png.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A rename replaces a link at the target's name, not what it points to.
TEST(PosixWorld, RenameReplacesALink) {
  Scratch dir;
  PosixWorld world;
  std::string outside = dir / "outside";
  {
    std::ofstream f(outside);
    f << "kept";
  }
  std::string png = dir / "tile.png";
  ASSERT_EQ(symlink(outside.c_str(), png.c_str()), 0);
  {
    std::ofstream f(dir / "new.png");
    f << "PNG";
  }
  std::string reason;
  EXPECT_TRUE(world.rename_file(dir / "new.png", png, reason));
  EXPECT_EQ(world.read_prefix(png, 100), "PNG");
  EXPECT_EQ(world.read_prefix(outside, 100), "kept");
  EXPECT_FALSE(world.rename_file(dir / "missing.png", png, reason));
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace tilegrab
