/*
 * Cuts the run's request down to the values each lower layer needs, and picks the progress style
 * from the user's choice and the kind of standard error.
 */
#include "app/layer_settings.h"

namespace tilegrab {

namespace {

WgetSettings wget_settings(const RunRequest& request) {
  return {request.wget_verbosity, request.extra_wget_args};
}

}  // namespace

FetchSettings fetch_settings(const RunRequest& request) {
  // The third value is worked out from the same wget settings that source_settings() hands over,
  // so both layers agree on whether wget may print.
  return {request.maps_dir, request.tile_prefix,
          downloads_print_nothing(wget_settings(request)), request.no_pause,
          request.tile_timeout_seconds};
}

SourceSettings source_settings(const RunRequest& request) {
  return {request.maps_dir, wget_settings(request), request.world_map,
          request.signature};
}

ProgressStyle progress_style(ProgressChoice choice, bool error_is_terminal) {
  switch (choice) {
    case ProgressChoice::kNever:
      return ProgressStyle::kNone;
    case ProgressChoice::kAlways:
      return error_is_terminal ? ProgressStyle::kInPlace
                               : ProgressStyle::kLines;
    case ProgressChoice::kWhereTerminal:
      break;
  }
  return error_is_terminal ? ProgressStyle::kInPlace : ProgressStyle::kNone;
}

}  // namespace tilegrab
