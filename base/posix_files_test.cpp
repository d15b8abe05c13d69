#include "base/posix_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "tests/posix_world.h"

namespace tilegrab {
namespace {

using testing::PosixWorld;
using testing::Scratch;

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
  std::string reason;
  std::unique_ptr<OpenDirectory> held = world.open_directory(dir / "", reason);
  ASSERT_TRUE(held) << reason;
  EXPECT_FALSE(held->open_append("fifo", "shown", reason));
  EXPECT_EQ(reason, "shown is a FIFO, not a regular file");
  if (can_give_away) {
    EXPECT_FALSE(world.open_append(foreign));
    EXPECT_EQ(world.append_failure(foreign),
              foreign + " is a symbolic link of another user");
    EXPECT_FALSE(held->open_append("foreign", "shown", reason));
    EXPECT_EQ(reason, "shown is a symbolic link of another user");
  }
  std::unique_ptr<AppendFile> through = world.open_append(own);
  ASSERT_TRUE(through);
  EXPECT_TRUE(through->append("line\r\n"));
  EXPECT_EQ(world.read_prefix(dir / "own-target", 100), "line\r\n");
  std::unique_ptr<AppendFile> within = held->open_append("own", "own", reason);
  ASSERT_TRUE(within) << reason;
  EXPECT_TRUE(within->append("more\r\n"));
  EXPECT_EQ(world.read_prefix(dir / "own-target", 100), "line\r\nmore\r\n");
  EXPECT_EQ(world.read_prefix(outside, 100), "untouched");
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

}  // namespace
}  // namespace tilegrab
