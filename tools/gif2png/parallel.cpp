#include "tools/gif2png/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gif2png {

size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void for_each_index(
    size_t count, size_t workers,
    const std::function<void(size_t index, size_t worker)>& work) {
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::exception_ptr failure;
  auto drain = [&](size_t worker) {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        work(i, worker);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  const size_t wanted = std::min(std::max<size_t>(workers, 1), count);
  for (size_t w = 1; w < wanted; ++w) {
    try {
      threads.emplace_back(drain, w);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those there are do the rest
    }
  }
  drain(0);
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace gif2png
