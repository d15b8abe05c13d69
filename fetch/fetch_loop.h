// The tile fetch loop: every tile of the grid walk through the image
// source, the conversion, the index line and the pause.
#pragma once

#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/console.h"
#include "base/programs.h"
#include "base/stop_signal.h"
#include "fetch/image_source.h"
#include "fetch/map_index.h"
#include "fetch/maps_lock.h"
#include "fetch/progress.h"
#include "fetch/resume.h"
#include "fetch/work_directory.h"

namespace tilegrab {

// What the loop reads of the command line.
struct FetchSettings {
  std::string maps_dir;  // ends with "/"
  std::string tile_prefix;
  bool quiet_downloads = false;  // downloads print nothing on the terminal
  bool no_pause = false;         // no pause of a second after each tile
  // "--tile-timeout": seconds one tile's whole download may take (its page
  // and its image) before wget is stopped and the tile fails.
  int tile_timeout_seconds = 600;
  // The line on standard error when wget cannot parse its options (its
  // status 2): every tile would fail alike, so the run ends at the first.
  // It names the -c and -C words; empty: a plain line of the loop's own.
  std::string wget_options_refused = {};
  // "--allow-redirects": wget follows redirects; else its status 8 may
  // stand for one it did not follow.
  bool redirects_followed = false;
};

// What the loop is told for one scale.
struct FetchJob {
  const FetchSettings& settings;
  const ScalePlan& plan;
  // Printed when no process could be started for a download command.
  std::string_view cant_execute_wget;
  // The run's progress, across every fetch_tiles of the run.
  Progress& progress;
  // A resumed run's map index; every tile is fetched and indexed when
  // null.
  Resume* resume = nullptr;
  // Where the downloads and conversions happen; the PNG is renamed into
  // the maps directory from there.
  WorkDirectory& work;
  // The run's lock, confirmed before each tile and each PNG moved in.
  MapsLock& lock;
};

// What the loop acts through: its lines and the progress, the pause and
// the tile's deadline, a stop asked for, wget and gif2png.  The files of a
// tile are those of the working directory and of the map index's
// directory, both held open.
struct FetchWorld {
  Console& console;
  Clock& clock;
  StopSignal& stop;
  Programs& programs;
};

// Opens the source, fetches the tiles of plan.tiles in order, closes the
// source and returns how many tiles failed.  The fatal exits close the map
// index and end the run: ExitStatus::kWgetCannotStart when no download could
// be started, kWgetRefusesItsOptions when wget cannot parse its options,
// kGif2pngCannotStart when no conversion could.
int fetch_tiles(const FetchJob& job, ImageSource& source, MapIndex& index,
                const FetchWorld& world);

}  // namespace tilegrab
