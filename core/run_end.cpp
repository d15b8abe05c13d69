/*
 * Throws the status, so that destructors run on the way up to run_tilegrab.
 */
#include "core/run_end.h"

namespace tilegrab {

void end_run(int status) { throw RunEnded{status}; }

}  // namespace tilegrab
