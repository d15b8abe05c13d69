#include "base/posix_directories.h"

#include <sys/stat.h>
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

}  // namespace
}  // namespace tilegrab
