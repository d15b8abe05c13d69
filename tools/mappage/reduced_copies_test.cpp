/*
 * Writes PNGs into a scratch folder, runs reduce_tile on them and checks its result, the copy's
 * size and pixels, and the error text. The fixture makes the page's folders before each test. File
 * times are set by hand, so that whether a copy counts as fresh does not depend on how fast a test
 * runs.
 */
#include "tools/mappage/reduced_copies.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "tools/companion/files.h"
#include "tools/companion/png_size.h"
#include "tools/companion/scratch_dir.h"
#include "tools/mappage/page_files.h"
#include "tools/mappage/test_png.h"
#include "tools/overview/png_reader.h"

namespace tilegrab {
namespace {

struct Size {
  int width = 0;
  int height = 0;
};

// Gives 0 x 0 when the file cannot be opened, so a missing copy shows up as a wrong size in the
// caller's checks.
Size png_size(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  Size size;
  std::string reason;
  if (file) read_png_size(file.get(), size.width, size.height, reason);
  return size;
}

// Sets the access and modification times alike, to a whole second. A failed ASSERT leaves only
// this helper; the calling test runs on.
void set_time(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ReducedCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    ASSERT_TRUE(make_page_folders(maps.path(), reason)) << reason;
  }
  Reduced reduce(const std::string& name) {
    error.clear();
    return reduce_tile(maps.path(), name, error);
  }
  std::string copy(const std::string& name) {
    return maps.file(reduced_name(name));
  }

  ScratchDir maps;
  std::string error;
};

// Each side an eighth, rounded up: a tile of any size has a copy.
TEST_F(ReducedCopies, SidesAnEighthRoundedUp) {
  // 1332 / 8 = 166.5 gives 167 and 9 / 8 gives 2, while a side of 1 still gives one pixel, not
  // none.
  const struct {
    int width, height, reduced_width, reduced_height;
  } cases[] = {{1332, 1332, 167, 167},
               {900, 900, 113, 113},
               {1998, 1998, 250, 250},
               {16, 9, 2, 2},
               {7, 1, 1, 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(testing::write_png(maps.file("t.png"), c.width, c.height,
                                   {10, 20, 30}));
    // Every case reuses the name t.png, so the copy of the case before is still there. A time of
    // its own for each width (2332, then 1900) makes that copy stale; with equal times the result
    // would be kKept.
    set_time(maps.file("t.png"), 1000 + c.width);
    EXPECT_EQ(reduce("t.png"), Reduced::kMade) << error;
    Size size = png_size(copy("t.png"));
    EXPECT_EQ(size.width, c.reduced_width) << c.width;
    EXPECT_EQ(size.height, c.reduced_height) << c.height;
  }
}

TEST_F(ReducedCopies, MadeOnceRemadeWhenThePngChanges) {
  ASSERT_TRUE(testing::write_png(maps.file("t.png"), 900, 900, {1, 2, 3}));
  set_time(maps.file("t.png"), 5000);
  EXPECT_EQ(reduce("t.png"), Reduced::kMade) << error;
  EXPECT_EQ(reduce("t.png"), Reduced::kKept) << error;
  // Fetched again: another image, another time.
  ASSERT_TRUE(testing::write_png(maps.file("t.png"), 1332, 1332, {1, 2, 3}));
  set_time(maps.file("t.png"), 6000);
  EXPECT_EQ(reduce("t.png"), Reduced::kMade) << error;
  EXPECT_EQ(png_size(copy("t.png")).width, 167);
  EXPECT_EQ(reduce("t.png"), Reduced::kKept) << error;
  // A copy that was damaged but kept its time still counts as fresh;
  // one whose time differs does not.
  set_time(copy("t.png"), 1);
  // The copy now bears time 1 and the PNG 6000, so it is made again although its pixels were
  // right.
  EXPECT_EQ(reduce("t.png"), Reduced::kMade) << error;
}

// Takes every pixel of a PNG as it is read.
struct Pixels : public RowSink {
  bool begin(int w, int h, std::string&) override {
    width = w;
    height = h;
    return true;
  }
  void row(const uint8_t* pixels) override {
    // Four bytes a pixel; the width comes from begin(), which must therefore run before the first
    // row.
    rgba.insert(rgba.end(), pixels, pixels + size_t{4} * size_t(width));
  }
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

TEST_F(ReducedCopies, TheColoursOfTheTile) {
  // With a single colour throughout, the copy must show that same colour however neighbouring
  // pixels are merged.
  ASSERT_TRUE(testing::write_png(maps.file("t.png"), 64, 64, {200, 100, 50}));
  ASSERT_EQ(reduce("t.png"), Reduced::kMade) << error;
  File file(std::fopen(copy("t.png").c_str(), "rb"));
  ASSERT_TRUE(file);
  Pixels pixels;
  std::string reason;
  ASSERT_TRUE(read_png(file.get(), pixels, reason)) << reason;
  ASSERT_EQ(pixels.width, 8);
  ASSERT_EQ(pixels.height, 8);
  for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
    EXPECT_EQ(pixels.rgba[i], 200);
    EXPECT_EQ(pixels.rgba[i + 1], 100);
    EXPECT_EQ(pixels.rgba[i + 2], 50);
    EXPECT_EQ(pixels.rgba[i + 3], 255);
  }
}

TEST_F(ReducedCopies, FailuresSayWhich) {
  // A header with no image data behind it: the file opens, and the failure comes from decoding.
  write_text(maps.file("cut.png"), testing::png_header(900, 900));
  EXPECT_EQ(reduce("cut.png"), Reduced::kFailed);
  EXPECT_EQ(error.rfind(maps.file("cut.png") + ": ", 0), 0u) << error;
  EXPECT_EQ(reduce("gone.png"), Reduced::kFailed);
  EXPECT_EQ(error.rfind(maps.file("gone.png") + ": ", 0), 0u) << error;
  struct stat st {};
  // Decoding comes before write_file, so a tile that cannot be decoded leaves no copy behind.
  EXPECT_NE(::stat(copy("cut.png").c_str(), &st), 0);
}

}  // namespace
}  // namespace tilegrab
