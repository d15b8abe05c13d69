// Running independent pieces of work side by side.

#ifndef TILEGRAB_TOOLS_GIF2PNG_PARALLEL_H_
#define TILEGRAB_TOOLS_GIF2PNG_PARALLEL_H_

#include <cstddef>
#include <functional>

namespace gif2png {

// Calls `work(i)` once for every i below `count`, each on a thread of its
// own (the first on the calling thread), and returns when all are done.
// Where no thread can be started, that piece runs on the calling thread,
// so the work always gets done.  The first exception a piece throws is
// rethrown here once every piece has finished.
void for_each_index(size_t count, const std::function<void(size_t)>& work);

}  // namespace gif2png

#endif  // TILEGRAB_TOOLS_GIF2PNG_PARALLEL_H_
