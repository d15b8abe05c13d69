// The command line's options for the area a run asked for: --borders,
// --track and --polygon, as tilegrab-overview and tilegrab-mappage both
// take them.  `Settings` holds `borders` (std::optional<GeoRect>), and
// `track` and `polygon` (file names, "" for none).
#pragma once

#include <string>

#include "geo/footprint.h"
#include "tools/companion/command_line.h"
#include "tools/overview/outline.h"

namespace tilegrab {

template <typename Settings>
bool set_borders(const std::string& value, Settings& settings,
                 std::string& error) {
  GeoRect borders;
  if (!parse_borders(value, borders, error)) return false;
  settings.borders = borders;
  return true;
}

template <typename Settings>
bool set_track(const std::string& value, Settings& settings,
               std::string& error) {
  if (value.empty()) {
    error = "--track takes the name of a GPX file";
    return false;
  }
  settings.track = value;
  return true;
}

template <typename Settings>
bool set_polygon(const std::string& value, Settings& settings,
                 std::string& error) {
  if (value.empty()) {
    error = "--polygon takes the name of a GeoJSON or KML file";
    return false;
  }
  settings.polygon = value;
  return true;
}

// The three rows, in the order --help lists them.
template <typename Settings>
constexpr LongOptionRow<Settings> kBordersRow = {
    "--borders", "SOUTH,WEST,NORTH,EAST",
    "draw the area asked for, in decimal degrees", set_borders<Settings>};
template <typename Settings>
constexpr LongOptionRow<Settings> kTrackRow = {
    "--track", "FILE.gpx", "draw the track of a GPX file", set_track<Settings>};
template <typename Settings>
constexpr LongOptionRow<Settings> kPolygonRow = {
    "--polygon", "FILE", "draw the polygons of a GeoJSON or KML file",
    set_polygon<Settings>};

}  // namespace tilegrab
