// The image source: how the fetch loop obtains one tile's GIF.  Each edition
// is built with exactly one implementation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/programs.h"
#include "fetch/commands.h"
#include "fetch/work_directory.h"
#include "geo/scale_plan.h"

namespace tilegrab {

struct Tile {
  double lat = 0.0;
  double lon = 0.0;
  std::string name;  // prefix, scale in thousands, latitude, longitude
  // On the world's clock: when the tile's whole download must be done (its
  // page and its image); 0: no bound.
  double deadline = 0.0;
};

// One download: the command and the bounds it runs within.
struct Download {
  std::vector<std::string> argv;
  ProgramLimits limits;
};

// What an image source reads of the command line.
struct SourceSettings {
  std::string maps_dir;  // ends with "/"
  WgetSettings wget;
  bool world_map = false;  // direct edition: the world map set for every tile
  std::string signature;   // scrape edition: marks the image address
};

// What an image source may read for one scale.
struct SourceContext {
  const SourceSettings& settings;
  const ScalePlan& plan;
  // What the source acts through: wget started, its messages.
  Programs& programs;
  Console& console;
  // The run's private working directory, where every download goes:
  // wget runs in it and writes the name it is given; the page is read
  // and removed there.  It is made anew when it has gone.
  WorkDirectory& work;
};

class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Once, before the first tile.
  virtual void source_open() = 0;
  // The tile's download command as an argument vector, argv[0] first,
  // with its bounds.
  virtual Download source_command(const Tile& tile) = 0;
  // What that command fetches, for the reason of a failed tile.
  virtual std::string_view command_fetches() const { return "the image"; }
  // Only after the download command succeeded.  True when the tile's GIF
  // is in place in the working directory; on failure the source has printed its
  // own message and says in `reason`, in plain words, what went wrong.
  virtual bool source_complete(const Tile& tile, std::string& reason) = 0;
  // Once, after the last tile.
  virtual void source_close() = 0;
};

}  // namespace tilegrab
