// Running independent pieces of work side by side.

#ifndef TILEGRAB_TOOLS_GIF2PNG_PARALLEL_H_
#define TILEGRAB_TOOLS_GIF2PNG_PARALLEL_H_

#include <cstddef>
#include <functional>

namespace gif2png {

// How many threads are worth running: the processors this process may
// run on (so `taskset -c 0` gives one), at least one.
size_t usable_processors();

// Calls `work(i, worker)` once for every i below `count`, on up to
// `workers` threads (the first is the calling thread), each taking the
// next index not yet taken, and returns when all are done.  `worker`,
// below `workers`, names the thread a call runs on, so that what a
// worker keeps between its pieces is never shared.  Where no thread can
// be started, the threads there are do the work.  The first exception a
// piece throws is rethrown here once every piece has finished.
void for_each_index(
    size_t count, size_t workers,
    const std::function<void(size_t index, size_t worker)>& work);

}  // namespace gif2png

#endif  // TILEGRAB_TOOLS_GIF2PNG_PARALLEL_H_
