// What the map page shows, written as the script maps-page/data.js: a
// page opened from the disk cannot fetch a JSON file, but it can run a
// script beside it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geo/geo_point.h"
#include "tools/mappage/page_tiles.h"

namespace tilegrab {

// The area a run asked for, drawn over the tiles.
struct AskedArea {
  std::optional<GeoRect> borders;
  std::vector<GeoPoint> track;
  std::vector<std::vector<GeoPoint>> polygons;  // rings
};

struct PageData {
  std::string maps_dir;  // as the page's command lines name it (-md)
  std::span<const PageTile> tiles;
  const AskedArea* asked = nullptr;
  std::span<const int> scales;  // the scales tilegrab offers
  int reduction = 1;            // a reduced copy's sides, a tile's / this
};

// The script: one assignment of window.tilegrabData.
std::string page_data_script(const PageData& page);

}  // namespace tilegrab
