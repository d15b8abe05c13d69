// The real clock: CLOCK_MONOTONIC, and a pause that a stop cuts short.
#pragma once

#include "base/clock.h"
#include "base/console.h"
#include "base/stop_signal.h"

namespace tilegrab {

class PosixClock : public Clock {
 public:
  // Standard output is flushed before a pause, and a stop asked for
  // during one is told there.
  PosixClock(Console& console, StopSignal& stop);

  double clock_seconds() override;
  void sleep_seconds(double seconds) override;

 private:
  Console& console_;
  StopSignal& stop_;
};

}  // namespace tilegrab
