#include "base/posix_directories.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/posix_world.h"

namespace tilegrab {
namespace {

using testing::PosixWorld;
using testing::Scratch;

// The directory's own lock and its lock file: one holder at a time, and
// what lies at the lock file's name decides only whether the file is
// locked too, except a link, which is refused.
TEST(PosixWorld, LockHeldByOneHolderAtATime) {
  Scratch dir;
  PosixWorld world;
  std::string reason;
  std::unique_ptr<OpenDirectory> maps = world.open_directory(dir / "", reason);
  ASSERT_TRUE(maps) << reason;
  {
    FileLock first = world.lock_directory(*maps, "lock");
    ASSERT_EQ(first.result, FileLock::kHeld);
    EXPECT_TRUE(first.lock);
    EXPECT_EQ(first.reason, "");
    EXPECT_TRUE(world.is_file(dir / "lock"));
    // Another lock of the directory is another holder, as another
    // process is; so is a holder of the file alone (an earlier version).
    EXPECT_EQ(world.lock_directory(*maps, "lock").result, FileLock::kTaken);
  }
  {
    FileLock file = world.lock_directory(*maps, "other");
    ASSERT_EQ(file.result, FileLock::kHeld);
    std::unique_ptr<OpenDirectory> again =
        world.open_directory(dir / "", reason);
    ASSERT_TRUE(again);
    FileLock second = world.lock_directory(*again, "other");
    EXPECT_EQ(second.result, FileLock::kTaken);
  }
  ASSERT_EQ(mkdir((dir / "a directory").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink((dir / "lock").c_str(), (dir / "link").c_str()), 0);
  const struct {
    const char* name;
    FileLock::Result result;
    const char* reason;
  } cases[] = {
      {"a directory", FileLock::kHeld, "Is a directory"},
      {"fifo", FileLock::kHeld, "a FIFO, not a regular file"},
      {"link", FileLock::kPlanted, "a symbolic link"},
      {"missing/lock", FileLock::kHeld, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileLock lock = world.lock_directory(*maps, c.name);
    EXPECT_EQ(lock.result, c.result);
    EXPECT_EQ(lock.reason, c.reason);
    EXPECT_EQ(lock.lock != nullptr, c.result == FileLock::kHeld);
  }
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

// The private directory is the user's alone; removing it removes what it
// holds, never what a link in it points to.
TEST(PosixWorld, PrivateDirectory) {
  Scratch dir;
  PosixWorld world;
  std::string reason;
  std::unique_ptr<OpenDirectory> maps = world.open_directory(dir / "", reason);
  ASSERT_TRUE(maps) << reason;
  std::string name;
  std::unique_ptr<OpenDirectory> made =
      world.make_private_directory(*maps, "work-", name, reason);
  ASSERT_TRUE(made) << reason;
  std::string path = dir / name;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(name.starts_with("work-"));
  EXPECT_EQ(name.size(), std::string("work-").size() + 6);
  EXPECT_EQ(made->stamp(), world.directory_stamp(path));
  std::string outside = dir / "outside";
  {
    std::ofstream f(outside);
    f << "kept";
  }
  ASSERT_EQ(symlink(outside.c_str(), (path + "/link").c_str()), 0);
  {
    std::ofstream f(path + "/tile.gif");
    f << "GIF";
  }
  EXPECT_EQ(made->read_prefix("tile.gif", 100), "GIF");
  // A link is read through only when it is this user's, and has no stamp
  // of a file.
  EXPECT_EQ(made->read_prefix("link", 100), "kept");
  EXPECT_EQ(made->file_stamp("link"), std::nullopt);
  if (lchown((path + "/link").c_str(), getuid() + 4242, -1) == 0) {
    EXPECT_EQ(made->read_prefix("link", 100), std::nullopt);
  }
  std::vector<std::string> names = world.directory_names(*maps);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"outside", name}));
  world.remove_private_directory(*maps, name, std::nullopt);
  EXPECT_FALSE(world.directory_stamp(path));
  EXPECT_FALSE(made->stamp());
  EXPECT_EQ(world.read_prefix(outside, 100), "kept");
  // A link in the directory's place is left alone, and so is a directory
  // that others may enter.
  ASSERT_EQ(symlink(dir.operator/("").c_str(), path.c_str()), 0);
  world.remove_private_directory(*maps, name, std::nullopt);
  EXPECT_TRUE(world.directory_stamp(path));
  EXPECT_EQ(world.read_prefix(outside, 100), "kept");
  ASSERT_EQ(mkdir((dir / "shared").c_str(), 0755), 0);
  world.remove_private_directory(*maps, "shared", std::nullopt);
  EXPECT_TRUE(world.directory_stamp(dir / "shared"));
}

// Renamed aside and replaced by a link to elsewhere, the directory held
// open is still the one written in, read from and moved out of.
TEST(PosixWorld, HeldDirectoryOutlivesItsPath) {
  Scratch dir;
  PosixWorld world;
  std::string reason;
  std::unique_ptr<OpenDirectory> maps = world.open_directory(dir / "", reason);
  ASSERT_TRUE(maps) << reason;
  std::string name;
  std::unique_ptr<OpenDirectory> work =
      world.make_private_directory(*maps, "work-", name, reason);
  ASSERT_TRUE(work) << reason;
  ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(rename((dir / name).c_str(), (dir / "aside").c_str()), 0);
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / name).c_str()), 0);
  std::unique_ptr<AppendFile> file =
      work->open_append("a.png", "a.png", reason);
  ASSERT_TRUE(file) << reason;
  EXPECT_TRUE(file->append("PNG"));
  EXPECT_EQ(world.read_prefix(dir / "aside/a.png", 100), "PNG");
  EXPECT_EQ(world.directory_names(*work), std::vector<std::string>{"a.png"});
  EXPECT_TRUE(work->move_file("a.png", *maps, "tile.png", reason)) << reason;
  EXPECT_EQ(world.read_prefix(dir / "tile.png", 100), "PNG");
  EXPECT_TRUE(world.directory_names(*work).empty());
  // Only the directory itself is removed under its name; the link there
  // now is another's.
  world.remove_private_directory(*maps, name, work->stamp());
  struct stat st;
  EXPECT_EQ(lstat((dir / name).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::vector<std::string> names = world.directory_names(*maps);
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"aside", "elsewhere", name, "tile.png"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(work->stamp());
}

}  // namespace
}  // namespace tilegrab
