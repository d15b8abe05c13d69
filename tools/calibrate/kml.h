// KML ground overlays: maps.kml beside the PNGs for Google Earth and GDAL,
// and the doc.kml of a Garmin custom map.
#pragma once

#include <span>
#include <string>

#include "geo/footprint.h"

namespace tilegrab {

// One image laid on the ground.
struct Overlay {
  std::string name;
  std::string href;  // the image, relative to the document
  int scale = 0;     // the overlays of one scale share a folder
  GeoRect box;
};

// The document named `title`: one Folder per scale, the coarsest first,
// each with the GroundOverlays of its scale in the order given; a finer
// scale's overlays have the higher drawOrder, so they lie on top.
// drawOrder counts from 1 and stops at `top_draw_order`.
std::string kml_document(const std::string& title,
                         std::span<const Overlay> overlays, int top_draw_order);

}  // namespace tilegrab
