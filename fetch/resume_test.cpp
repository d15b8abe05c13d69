/*
 * Checks which index lines count as already written, when a tile is skipped, and how reading the
 * index fails. The line looked up comes from the program's own formatter, so a change of format
 * reaches these tests too. Reading runs against files held in a FakeWorld, with ended_with
 * catching the end of the run and giving its exit status.
 */
#include "fetch/resume.h"

#include <gtest/gtest.h>

#include "fetch/map_index.h"
#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

const std::string kLine = without_line_end(format_index_line(
    tile_index_entry("m198-47.0000-8.0000", 197500, 1332, 1332, 47.0, 8.0)));

// Only the line end may differ. One character missing, or one blank before or after, makes it
// another line, so its tile would not be taken as indexed.
TEST(Resume, MatchesWholeLinesWithOrWithoutCarriageReturn) {
  const struct {
    const char* what;
    std::string text;
    bool indexed;
  } cases[] = {
      {"as written", "x\r\n" + kLine + "\r\ny\r\n", true},
      {"line feed only", kLine + "\n", true},
      {"last line without its end", "x\r\n" + kLine, true},
      {"another scale",
       "FRITZ m198-47.0000-8.0000.png 197500 1998 1998 "
       "47.000000 8.000000\r\n",
       false},
      {"cut short", kLine.substr(0, kLine.size() - 1) + "\r\n", false},
      {"more after it", kLine + " \r\n", false},
      {"blank before it", " " + kLine + "\r\n", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Resume resume(c.text);
    EXPECT_EQ(resume.indexed(kLine), c.indexed);
  }
}

// Both conditions are needed, and the two refused calls leave the count at 0.
TEST(Resume, SkipsOnlyWithThePngInPlace) {
  Resume resume(kLine + "\r\n");
  EXPECT_FALSE(resume.skips(kLine, false));
  EXPECT_FALSE(resume.skips("FRITZ other", true));
  EXPECT_EQ(resume.skipped(), 0);
  EXPECT_TRUE(resume.skips(kLine, true));
  EXPECT_EQ(resume.skipped(), 1);
}

// The maps directory "maps/" of `world`, held open.
std::unique_ptr<OpenDirectory> open_maps(testing::FakeWorld& world) {
  world.directories.insert("maps");
  std::string reason;
  return world.open_directory("maps/", reason);
}

TEST(Resume, ReadsTheMapIndexOrEndsTheRun) {
  testing::FakeWorld world;
  std::unique_ptr<OpenDirectory> maps = open_maps(world);
  ASSERT_TRUE(maps);
  world.files["maps/maps.txt"] = kLine + "\r\n";
  Resume resume = Resume::read("maps/", *maps, world);
  EXPECT_TRUE(resume.indexed(kLine));

  // The directory exists but holds no maps.txt, which makes the read fail.
  testing::FakeWorld unreadable;
  std::unique_ptr<OpenDirectory> none = open_maps(unreadable);
  ASSERT_TRUE(none);
  EXPECT_EQ(
      testing::ended_with([&] { Resume::read("maps/", *none, unreadable); }),
      1);
  EXPECT_EQ(unreadable.err,
            "tilegrab: can't read maps/maps.txt to resume from it; check its "
            "permissions.\n");
  EXPECT_EQ(unreadable.out, "");

  // Far larger than any map index: a device, say.
  testing::FakeWorld large;
  std::unique_ptr<OpenDirectory> held = open_maps(large);
  ASSERT_TRUE(held);
  // One byte over the 3 MiB limit passed below, which keeps the test from needing a file beyond
  // the default of 64 MiB.
  large.files["maps/maps.txt"] = std::string((3 << 20) + 1, 'x');
  EXPECT_EQ(testing::ended_with([&] {
              Resume::read("maps/", *held, large, std::size_t{3} << 20);
            }),
            1);
  EXPECT_EQ(large.err,
            "tilegrab: can't resume from maps/maps.txt: it is larger than 3 "
            "MiB.\n");
  // Now exactly at the limit, the text is accepted and the call returns.
  large.files["maps/maps.txt"].pop_back();
  Resume::read("maps/", *held, large, std::size_t{3} << 20);
}

}  // namespace
}  // namespace tilegrab
