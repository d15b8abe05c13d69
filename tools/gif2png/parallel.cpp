#include "tools/gif2png/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tilegrab {
namespace {

// What a thread touches as it starts: about what one piece of the
// encoder's work allocates.  Freed again, it stays with the thread's own
// heap for that work to reuse.
constexpr size_t kWarmBytes = size_t{2} << 20;

void warm_heap() {
  std::unique_ptr<char[]> block(new (std::nothrow) char[kWarmBytes]);
  if (!block) return;
  volatile char* p = block.get();
  for (size_t i = 0; i < kWarmBytes; i += 4096) p[i] = 0;
}

// Set on the pool's threads, and on a thread while it runs a call: work
// given out from there is done in place rather than waiting on the pool.
thread_local bool inside_work = false;

// One job at a time, shared out over threads started once and kept to
// the end of the process.
class Pool {
 public:
  // Starts one thread, which starts the others: the caller goes on with
  // its own work at once.
  void start(size_t threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (starting_ || threads == 0) return;
    starting_ = true;
    try {
      threads_.reserve(threads);
      threads_.emplace_back(&Pool::start_others, this, threads);
    } catch (const std::exception&) {
      // No thread (or no memory) to be had: the caller works alone.
    }
  }

  // False when the pool is taken: the caller then does the work alone.
  bool run(size_t count, size_t workers,
           const std::function<void(size_t, size_t)>& work) {
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = &work;
    count_ = count;
    next_ = 0;
    helpers_ = std::min(workers - 1, started_);
    open_ = true;
    ++job_;
    lock.unlock();
    wake_.notify_all();
    drain(0);
    lock.lock();
    // Every index is taken: threads not yet come no longer join, and
    // those that did finish what they took.
    open_ = false;
    finished_.wait(lock, [&] { return running_ == 0; });
    work_ = nullptr;
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
    return true;
  }

 private:
  void start_others(size_t threads) {
    size_t seen = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen = job_;
      ++started_;
    }
    for (size_t worker = 2; worker <= threads; ++worker) {
      std::lock_guard<std::mutex> lock(mutex_);
      try {
        threads_.emplace_back(&Pool::serve, this, worker, job_);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those there are will do
      }
      ++started_;
    }
    serve(1, seen);
  }

  // Runs the jobs given out after the first `seen`, as worker number
  // `worker`.
  void serve(size_t worker, size_t seen) {
    inside_work = true;
    warm_heap();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return job_ != seen; });
      seen = job_;
      // Not wanted for this job, or come too late for it.
      if (worker > helpers_ || !open_) continue;
      ++running_;
      lock.unlock();
      drain(worker);
      lock.lock();
      if (--running_ == 0) finished_.notify_one();
    }
  }

  void drain(size_t worker) {
    for (size_t i; (i = next_.fetch_add(1)) < count_;) {
      try {
        (*work_)(i, worker);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure_mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
    }
  }

  std::mutex busy_;  // held by the one job running
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  // Never joined: the threads wait for work until the process ends.
  std::vector<std::thread> threads_;
  bool starting_ = false;
  size_t started_ = 0;  // threads ready to take part in a job
  size_t job_ = 0;      // counts the jobs given out
  const std::function<void(size_t, size_t)>* work_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
  size_t helpers_ = 0;  // pool threads wanted for this job
  bool open_ = false;   // the job still takes threads
  size_t running_ = 0;  // threads working on the job
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

Pool& pool() {
  // Never destroyed, so that no thread is joined as the process exits.
  static Pool* shared = new Pool;
  return *shared;
}

void run_alone(size_t count, const std::function<void(size_t, size_t)>& work) {
  std::exception_ptr failure;
  for (size_t i = 0; i < count; ++i) {
    try {
      work(i, 0);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

void start_workers() {
  if (!inside_work) pool().start(usable_processors() - 1);
}

void for_each_index(
    size_t count, size_t workers,
    const std::function<void(size_t index, size_t worker)>& work) {
  workers = std::min(std::max<size_t>(workers, 1), count);
  if (workers <= 1 || inside_work) return run_alone(count, work);
  start_workers();
  inside_work = true;
  bool shared = false;
  try {
    shared = pool().run(count, workers, work);
  } catch (...) {
    inside_work = false;
    throw;
  }
  inside_work = false;
  if (!shared) run_alone(count, work);
}

}  // namespace tilegrab
