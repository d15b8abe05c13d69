// Running independent pieces of work side by side, on threads that are
// started once and kept for the life of the process.
#pragma once

#include <cstddef>
#include <functional>

namespace tilegrab {

// How many threads are worth running: the processors this process may
// run on (so `taskset -c 0` gives one), at least one.
size_t usable_processors();

// Starts the threads for_each_index runs on, one fewer than the usable
// processors, if they are not running yet, and returns at once.  Each
// touches some memory of its own as it starts, so that its first piece
// of work does not wait for the system to hand out fresh pages: a
// program calls this early, before the work that can be shared out is
// ready.  Later calls do nothing.
void start_workers();

// Calls `work(i, worker)` once for every i below `count`, on up to
// `workers` threads (the first is the calling thread; the others are
// those start_workers starts, started here if need be), each taking the
// next index not yet taken, and returns when all are done.  `worker`,
// below `workers`, names the thread a call runs on, so that what a
// worker keeps between its pieces is never shared.  Where no thread can
// be started, and when called from within a piece of work or while
// another call is running, the calling thread does all the work itself.
// The first exception a piece throws is rethrown here once every piece
// has finished.
void for_each_index(
    size_t count, size_t workers,
    const std::function<void(size_t index, size_t worker)>& work);

}  // namespace tilegrab
