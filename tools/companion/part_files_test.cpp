#include "tools/companion/part_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tools/companion/files.h"
#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

TEST(PartFiles, TellsAPartsFinalName) {
  const struct {
    const char* name;
    const char* final_name;  // "": no part's name
  } cases[] = {
      {"a.map.tilegrab-part-Ab12cD", "a.map"},
      {"maps.kml.tilegrab-part-000000", "maps.kml"},
      {"x.tilegrab-part-y.prj.tilegrab-part-qwerty", "x.tilegrab-part-y.prj"},
      {"a.map.tilegrab-part-Ab12c", ""},    // five characters
      {"a.map.tilegrab-part-Ab12cDe", ""},  // seven
      {"a.map.tilegrab-part-Ab-2cD", ""},   // not mkstemp's
      {".tilegrab-part-Ab12cD", ""},        // no final name
      {"a.map.XXXXXX", ""},
      {"a.map", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(final_name_of_part(c.name), c.final_name) << c.name;
}

// Only a leftover goes: a regular file of this user at a part's name of
// a final name the program takes, that no run holds locked.
TEST(PartFiles, RemovesOnlyUnlockedPartsOfItsOwnNames) {
  ScratchDir dir;
  const std::string left = "a.map.tilegrab-part-aaaaaa";
  const std::string held = "b.map.tilegrab-part-bbbbbb";
  const std::string other = "overview.png.tilegrab-part-cccccc";
  const std::string link = "c.map.tilegrab-part-dddddd";
  const std::string folder = "d.map.tilegrab-part-eeeeee";
  const std::string foreign = "e.map.tilegrab-part-ffffff";
  for (const std::string& name : {left, held, other, foreign, std::string("f")})
    write_text(dir.file(name), "part");
  ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file(link).c_str()), 0);
  std::filesystem::create_directory(dir.file(folder));
  const bool given_away =
      ::geteuid() == 0 && ::chown(dir.file(foreign).c_str(), 4242, -1) == 0;
  if (!given_away) std::filesystem::remove(dir.file(foreign));
  // A run still writing holds its part locked.
  const int writer = ::open(dir.file(held).c_str(), O_RDONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  std::vector<std::string> removed;
  remove_leftover_parts(
      dir.path(), [](std::string_view name) { return name.ends_with(".map"); },
      [&removed](const std::string& path) { removed.push_back(path); });
  ::close(writer);

  EXPECT_EQ(removed, std::vector<std::string>{dir.file(left)});
  std::vector<std::string> kept = {folder, held, link, other, "f"};
  if (given_away) kept.insert(kept.begin() + 1, foreign);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.names(), kept);
}

// write_file's part is locked from its making to its renaming: a sweep
// while it is written leaves it, and the file comes whole.
TEST(PartFiles, APartBeingWrittenIsNoLeftover) {
  ScratchDir dir;
  const std::string path = dir.file("a.map");
  std::vector<std::string> removed, seen;
  std::string error;
  const bool ok = write_file(
      path,
      [&](std::FILE* file, std::string*) {
        remove_leftover_parts(
            dir.path(), [](std::string_view) { return true; },
            [&removed](const std::string& p) { removed.push_back(p); });
        seen = dir.names();
        return std::fputs("whole", file) >= 0;
      },
      error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(removed, std::vector<std::string>{});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(final_name_of_part(seen[0]), "a.map");
  EXPECT_EQ(read_text(path), "whole");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.map"});
}

}  // namespace
}  // namespace tilegrab
