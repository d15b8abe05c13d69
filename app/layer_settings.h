// What each layer below the application is told of the command line: the
// fetch loop and the image source get small settings of their own, made
// here from the request, and never the request itself.
#pragma once

#include "command/settings.h"
#include "fetch/fetch_loop.h"
#include "fetch/image_source.h"
#include "fetch/progress.h"

namespace tilegrab {

FetchSettings fetch_settings(const RunRequest& request);

SourceSettings source_settings(const RunRequest& request);

// The progress style for what the command line chose and where standard
// error goes.
ProgressStyle progress_style(ProgressChoice choice, bool error_is_terminal);

}  // namespace tilegrab
