/*
 * Translates the run's request into the settings of the fetch loop, the image source and the
 * progress display, so that these need not know the request. Nothing is fetched or printed here;
 * even the text for a wget that rejects its options is prepared in advance.
 */
#include "app/layer_settings.h"

#include <vector>

#include "app/options.h"

namespace tilegrab {

namespace {

WgetSettings wget_settings(const RunRequest& request) {
  return {request.wget_verbosity, request.extra_wget_args,
          request.allow_redirects};
}

// Why wget may not parse its options: the -c and -C words, or else its
// configuration files.
std::string wget_options_refused(const std::string& extra_args) {
  std::string line =
      "tilegrab: wget cannot parse its options (its status 2), so every tile "
      "would fail alike; ";
  const std::vector<std::string> words = split_words(extra_args);
  // Without extra words the command line cannot be to blame, so the text points to the
  // configuration files.
  if (words.empty())
    return line +
           "no -c or -C word was given: check its configuration files "
           "(~/.wgetrc, /etc/wgetrc).\n";
  line += "check the -c and -C words it was given:";
  for (const std::string& word : words) line += " " + shown_on_one_line(word);
  return line + ".\n";
}

}  // namespace

// Filled by position, so the order has to follow the fields of FetchSettings.
FetchSettings fetch_settings(const RunRequest& request) {
  return {request.maps_dir,
          request.tile_prefix,
          downloads_print_nothing(wget_settings(request)),
          request.no_pause,
          request.tile_timeout_seconds,
          wget_options_refused(request.extra_wget_args),
          request.allow_redirects};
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
      // Leaves the switch for the terminal rule below: in place on a terminal, otherwise nothing.
      break;
  }
  return error_is_terminal ? ProgressStyle::kInPlace : ProgressStyle::kNone;
}

}  // namespace tilegrab
