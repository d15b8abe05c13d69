// The tile fetch loop: every tile of the grid walk through the image
// source, the conversion, the index line and the pause.
#pragma once

#include <string>
#include <string_view>

#include "base/world.h"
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
};

// What the loop is told for one scale.
struct FetchJob {
  const FetchSettings& settings;
  const ScalePlan& plan;
  // Printed when no process could be started for a download command.
  std::string_view cant_execute_wget;
  // The run's progress, across every fetch_tiles of the run; none when
  // null.
  Progress* progress = nullptr;
  // A resumed run's map index; every tile is fetched and indexed when
  // null.
  Resume* resume = nullptr;
  // Where the downloads and conversions happen; the PNG is renamed into
  // the maps directory from there.
  WorkDirectory* work = nullptr;
  // The run's lock, confirmed before each index line; none when null.
  MapsLock* lock = nullptr;
};

// Opens the source, fetches the tiles of plan.tiles in order, closes the
// source and returns how many tiles failed.  The two fatal exits close the map
// index and end the run: ExitStatus::kWgetCannotStart when no download could
// be started, kGif2pngCannotStart when no conversion could.
int fetch_tiles(const FetchJob& job, ImageSource& source, MapIndex& index,
                World& world);

}  // namespace tilegrab
