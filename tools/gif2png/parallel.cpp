#include "tools/gif2png/parallel.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace gif2png {

void for_each_index(size_t count, const std::function<void(size_t)>& work) {
  std::mutex mutex;
  std::exception_ptr failure;
  auto guarded = [&](size_t i) {
    try {
      work(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<size_t> left_over;
  for (size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back(guarded, i);
    } catch (const std::system_error&) {
      left_over.push_back(i);  // no thread to be had: done here instead
    }
  }
  if (count > 0) guarded(0);
  for (size_t i : left_over) guarded(i);
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace gif2png
