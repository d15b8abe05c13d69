/*
 * Reads the monotonic clock and sleeps with nanosleep, looking for a stop before, during and after
 * the sleep.
 */
#include "base/posix_clock.h"

#include <errno.h>
#include <time.h>

#include <algorithm>
#include <cmath>

#include "base/posix_calls.h"
#include "base/run_end.h"

namespace tilegrab {

PosixClock::PosixClock(Console& console, StopSignal& stop)
    : console_(console), stop_(stop) {}

double PosixClock::clock_seconds() { return posix::monotonic_seconds(); }

void PosixClock::sleep_seconds(double seconds) {
  console_.flush();
  struct timespec want {};
  if (seconds > 0) {
    // Rounded up to the next nanosecond: never less than asked.
    double whole = std::floor(seconds);
    want.tv_sec = static_cast<time_t>(whole);
    // The cap matters when the fraction rounds up to 1000000000, which nanosleep would refuse with
    // EINVAL.
    want.tv_nsec = std::min(
        static_cast<long>(std::ceil((seconds - whole) * 1e9)), 999999999L);
  }
  end_if_stopped(console_, stop_);
  struct timespec left {};
  // After a signal that is no stop, only the time left is slept.
  while (nanosleep(&want, &left) != 0 && errno == EINTR) {
    end_if_stopped(console_, stop_);
    want = left;
  }
  end_if_stopped(console_, stop_);
}

}  // namespace tilegrab
