// Catching the end of a run in a test: the status a step ended the run
// with, or kReturned when the step returned.
#pragma once

#include "base/run_end.h"

namespace tilegrab::testing {

constexpr int kReturned = -1;

template <class Step>
int ended_with(Step&& step) {
  try {
    step();
  } catch (const RunEnded& end) {
    return static_cast<int>(end.status);
  }
  return kReturned;
}

}  // namespace tilegrab::testing
