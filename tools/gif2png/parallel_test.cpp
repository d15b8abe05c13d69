#include "tools/gif2png/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace gif2png {
namespace {

TEST(Parallel, RunsEveryPieceOnce) {
  for (size_t count : {0u, 1u, 2u, 7u}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> runs(count);
    for_each_index(count, [&](size_t i) { ++runs[i]; });
    for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);
  }
}

TEST(Parallel, RethrowsAFailureOnceAllPiecesAreDone) {
  std::atomic<int> done{0};
  EXPECT_THROW(for_each_index(5,
                              [&](size_t i) {
                                ++done;
                                if (i == 3) throw std::runtime_error("piece");
                              }),
               std::runtime_error);
  EXPECT_EQ(done.load(), 5);
}

}  // namespace
}  // namespace gif2png
