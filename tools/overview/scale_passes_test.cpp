#include "tools/overview/scale_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tilegrab {
namespace {

TEST(ScalePasses, DrawsTheCoarsestFirstAndEachScaleOnce) {
  ScalePasses passes;
  for (int scale : {50000, 300000, 25000, 50000, 300000}) passes.add(scale);
  EXPECT_EQ(passes.finest_first(), (std::vector<int>{25000, 50000, 300000}));
  EXPECT_FALSE(passes.has_coarser());
  ASSERT_EQ(passes.count(), 3);
  struct Case {
    int scale;
    int pass;  // the one pass that draws it
  };
  for (const Case& c : {Case{300000, 0}, Case{50000, 1}, Case{25000, 2}}) {
    for (int pass = -1; pass <= 3; ++pass)
      EXPECT_EQ(passes.in_pass(c.scale, pass), pass == c.pass)
          << c.scale << " in pass " << pass;
  }
  EXPECT_EQ(scales_legend(passes),
            "scales 1:25000 (on top), 1:50000, 1:300000");
}

TEST(ScalePasses, NamesOneScaleWithoutATop) {
  ScalePasses passes;
  EXPECT_EQ(passes.count(), 0);
  EXPECT_EQ(scales_legend(passes), "");
  passes.add(300000);
  passes.add(300000);
  EXPECT_EQ(passes.count(), 1);
  EXPECT_TRUE(passes.in_pass(300000, 0));
  EXPECT_EQ(scales_legend(passes), "scale 1:300000");
}

// An index of more scales than are told apart keeps the finest ones each
// on top of the coarser; all the rest come first, together.
TEST(ScalePasses, DrawsScalesBeyondTheMostTogetherFirst) {
  ScalePasses passes;
  std::vector<int> added;
  for (int i = 0; i < ScalePasses::kMostPasses + 3; ++i) {
    // Coarse and fine in turn, so that kept scales must give way.
    int scale = i % 2 ? 1000 * (i + 1) : 1000000 - 1000 * i;
    passes.add(scale);
    added.push_back(scale);
  }
  std::sort(added.begin(), added.end());
  const std::vector<int> finest(added.begin(),
                                added.begin() + ScalePasses::kMostPasses);
  EXPECT_EQ(passes.finest_first(), finest);
  EXPECT_TRUE(passes.has_coarser());
  EXPECT_EQ(passes.count(), ScalePasses::kMostPasses);
  // The finest in the last pass; the coarsest kept and all above it in
  // the first.
  EXPECT_TRUE(passes.in_pass(added.front(), passes.count() - 1));
  for (size_t i = ScalePasses::kMostPasses - 1; i < added.size(); ++i)
    EXPECT_TRUE(passes.in_pass(added[i], 0)) << added[i];
  EXPECT_FALSE(passes.in_pass(added[ScalePasses::kMostPasses - 2], 0));
  EXPECT_TRUE(scales_legend(passes).ends_with(
      ", 1:" + std::to_string(finest.back()) + " and coarser"))
      << scales_legend(passes);
}

}  // namespace
}  // namespace tilegrab
