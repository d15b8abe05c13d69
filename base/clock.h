// The time a run goes by: a clock for intervals, and the pause.
#pragma once

namespace tilegrab {

class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds on a clock that never goes back; only differences count.
  virtual double clock_seconds() = 0;
  // Sleeps `seconds`, a fraction of a second too; ends the run at once
  // when a stop is asked for.
  virtual void sleep_seconds(double seconds) = 0;
};

}  // namespace tilegrab
