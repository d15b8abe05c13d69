// Run settings, by the stage that fills them: what the command line asked
// (RunRequest), and what planning derived from it (RunPlan).  The fetch
// loop returns the run's failure count; no setting holds it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tilegrab {

// A coordinate or area size that no option has set holds this value.
constexpr double kUnset = 999999999.0;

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

  // The margin around the polygon: "--width" where given, else none.
  double polygon_margin_km() const {
    return width_given ? track_width_km : 0.0;
  }
};

// Four borders in decimal degrees.
struct Borders {
  double start_lat = 0.0;
  double start_lon = 0.0;
  double end_lat = 0.0;
  double end_lon = 0.0;
};

// The centre of one tile, in decimal degrees.
struct TileCentre {
  double lat = 0.0;
  double lon = 0.0;
};

// The steps of a tile grid at one scale: the step base (degrees), the
// latitude step worked out from it by the edition's rule, and the divider
// that sets the longitude overlap.
struct GridSteps {
  double step_base = 0.0;
  double lat_step = 0.0;
  double lon_divider = 0.0;
};

// Which tiles of a walk are fetched: true for a tile centre to fetch.
using TileFilter = std::function<bool(double lat, double lon)>;

// What planning derived from the request, for one scale.
struct RunPlan {
  Borders borders;           // decimal degrees, each start not above its end
  int snapped_scale = 0;     // the nearest scale the service offers
  int actual_scale = 0;      // behind grid steps, tile names, index lines
  int zoom_level = 0;        // direct edition: the agent's zoom level
  double image_width = 0.0;  // pixels
  double image_height = 0.0;
  double lat_overlap_divider = 0.0;
  double lon_overlap_divider = 0.0;
  GridSteps walk_steps;  // the grid the fetch loop walks (actual scale)
  TileFilter keep_tile;  // the tiles of the walk to fetch; empty: all
  // The tiles of the walk that keep_tile keeps, in order, worked out before
  // the first download: what the fetch loop fetches, the progress counts
  // and --list prints.
  std::vector<TileCentre> tiles;
};

}  // namespace tilegrab
