// What the command line asked (RunRequest), as the option rows fill it.
// Planning derives each scale's plan from it (geo/scale_plan.h); the
// driver hands the layers below only the settings each of them reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/unset.h"

namespace tilegrab {

// Whether the run shows its progress on standard error.
enum class ProgressChoice {
  kWhereTerminal,  // only when standard error is a terminal
  kAlways,         // "--progress"
  kNever,          // "--no-progress"
};

// What the command line asked, as read: coordinates in the notation the
// user chose, the scale before snapping.  The driver fills in the
// edition's start values before the options are read.
struct RunRequest {
  double centre_lat = kUnset;
  double centre_lon = kUnset;
  double start_lat = kUnset;
  double end_lat = kUnset;
  double start_lon = kUnset;
  double end_lon = kUnset;
  double area_east_west_km = kUnset;
  double area_north_south_km = kUnset;

  int requested_scale = 3000000;
  // "--scales": the scales to fetch one after the other, as asked; empty:
  // requested_scale alone.  "-sc" empties it again.
  std::vector<int> requested_scales;

  // "--track": the GPX file whose tiles are fetched instead of an area's,
  // those within track_width_km of it.
  std::optional<std::string> track_path;
  // "--polygon": the GeoJSON or KML file whose area's tiles are fetched
  // instead of an area's (with a track: as well as the track's), those
  // that meet it or come within polygon_margin_km() of it.
  std::optional<std::string> polygon_path;
  // "--width": the track's width and the polygon's margin, both.
  double track_width_km = 5.0;
  bool width_given = false;  // "--width" was on the command line
  bool area_given = false;   // an area option: -la, -lo, -a or a border

  // 1.0 or 1.5: image size and longitude overlap grow with it.
  double resolution_multiplier = 1.0;

  std::string maps_dir = "maps/";  // always ends with "/"
  std::string tile_prefix = "m";
  std::string wget_verbosity = "-q";  // emptied by "-v"
  std::string extra_wget_args;        // each word followed by one blank

  bool no_pause = false;
  bool degrees_minutes = true;  // true: DD.MMmm, false: DD.dddd
  bool world_map = false;       // the world map set for every tile

  std::string signature;  // scrape edition: marks the image address

  ProgressChoice progress = ProgressChoice::kWhereTerminal;
  // Leave alone the tiles already indexed with their PNG in place.
  bool resume = false;
  // Print the tiles instead of fetching them.
  bool list_only = false;
  // "--cover": an area's tiles cover every part of it (a row more in the
  // north where needed), and none shows ground wholly outside it.
  bool cover = false;
  // "--allow-redirects": wget follows a redirect, also to another host.
  bool allow_redirects = false;
  // "--tile-timeout": seconds one tile's whole download may take (its page
  // and its image) before wget is stopped and the tile fails.
  int tile_timeout_seconds = 600;

  // The margin around the polygon: "--width" where given, else none.
  double polygon_margin_km() const {
    return width_given ? track_width_km : 0.0;
  }
};

}  // namespace tilegrab
