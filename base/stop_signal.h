// The user's request to stop the run, made by a signal.
#pragma once

namespace tilegrab {

class StopSignal {
 public:
  virtual ~StopSignal() = default;

  // The signal by which the user asked the run to stop (SIGINT, SIGTERM,
  // SIGHUP), or 0.  Starting a program, opening or reading a file and the
  // pause end the run by themselves once it is set; every other long
  // stretch of work looks at it through end_if_stopped() between its steps.
  virtual int stop_requested() = 0;
};

}  // namespace tilegrab
