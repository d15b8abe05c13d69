/*
 * Runs for_each_index over mixes of piece and worker counts, then with a piece that throws, and
 * asks usable_processors for at least one.
 */
#include "tools/gif2png/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace tilegrab {
namespace {

TEST(Parallel, RunsEveryPieceOnceAndNoWorkerTwiceAtATime) {
  struct Case {
    size_t count;
    size_t workers;
  };
  for (Case c : {Case{0, 4}, Case{1, 4}, Case{7, 1}, Case{7, 3}, Case{50, 8},
                 Case{3, 0}}) {
    SCOPED_TRACE(testing::Message() << c.count << " on " << c.workers);
    std::vector<std::atomic<int>> runs(c.count);
    // With zero workers the calling thread still works, as worker 0, so one slot is needed even
    // then.
    std::vector<std::atomic<int>> busy(std::max<size_t>(c.workers, 1));
    std::atomic<bool> shared{false};
    std::atomic<bool> out_of_range{false};
    for_each_index(c.count, c.workers, [&](size_t i, size_t worker) {
      if (worker >= busy.size()) {
        out_of_range = true;
        return;
      }
      // The old count is above zero only while another call with this worker number is still
      // running.
      if (busy[worker]++ != 0) shared = true;
      ++runs[i];
      --busy[worker];
    });
    for (const std::atomic<int>& r : runs) EXPECT_EQ(r.load(), 1);
    EXPECT_FALSE(shared);
    EXPECT_FALSE(out_of_range);
  }
}

TEST(Parallel, RethrowsAFailureOnceAllPiecesAreDone) {
  std::atomic<int> done{0};
  EXPECT_THROW(for_each_index(5, 2,
                              [&](size_t i, size_t) {
                                // Counted before the throw, so piece 3 is in the total, and piece
                                // 4 must still run to make five.
                                ++done;
                                if (i == 3) throw std::runtime_error("piece");
                              }),
               std::runtime_error);
  EXPECT_EQ(done.load(), 5);
}

TEST(Parallel, CountsAtLeastOneProcessor) {
  EXPECT_GE(usable_processors(), 1u);
}

}  // namespace
}  // namespace tilegrab
