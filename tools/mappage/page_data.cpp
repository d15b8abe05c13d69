/*
 * Turns a PageData into the text of one script statement by joining strings. Small helpers write
 * each kind of value, points as latitude and longitude pairs and rectangles as objects, and
 * page_data_script() strings them together. Strings go through json_string and doubles through
 * number(), so that what follows the assignment can be read as JSON.
 */
#include "tools/mappage/page_data.h"

#include "base/text_format.h"
#include "tools/companion/text_escape.h"

namespace tilegrab {
namespace {

// Seventeen digits give back the very double: the page places each image
// at the corners tilegrab-calibrate writes, not at rounded ones.
std::string number(double value) { return text_format("%.17g", value); }

std::string point(const GeoPoint& p) {
  return "[" + number(p.lat) + "," + number(p.lon) + "]";
}

std::string points(const std::vector<GeoPoint>& path) {
  std::string out = "[";
  // The comma goes before each item but the first, so an empty path gives [] and no comma trails,
  // which JSON forbids.
  for (size_t i = 0; i < path.size(); ++i)
    out += (i ? "," : "") + point(path[i]);
  return out + "]";
}

std::string tile(const PageTile& t) {
  const IndexEntry& e = t.entry;
  return "{\"name\":" + json_string(e.name) +
         ",\"scale\":" + std::to_string(e.scale) +
         ",\"width\":" + std::to_string(e.width) +
         ",\"height\":" + std::to_string(e.height) +
         ",\"lat\":" + number(e.lat) + ",\"lon\":" + number(e.lon) +
         ",\"south\":" + number(t.ground.south) +
         ",\"north\":" + number(t.ground.north) +
         ",\"west\":" + number(t.ground.west) +
         ",\"east\":" + number(t.ground.east) +
         ",\"line\":" + json_string(t.line) +
         ",\"problem\":" + json_string(t.problem) +
         ",\"reduced\":" + json_string(t.reduced) + "}";
}

std::string borders(const std::optional<GeoRect>& b) {
  // Borders not asked for are written as null, while a track not asked for is an empty list.
  if (!b) return "null";
  return "{\"south\":" + number(b->south) + ",\"west\":" + number(b->west) +
         ",\"north\":" + number(b->north) + ",\"east\":" + number(b->east) +
         "}";
}

}  // namespace

std::string page_data_script(const PageData& page) {
  // With no asked area this empty one takes its place, so the script has the same keys in both
  // cases. It must live as long as `asked`, which may refer to it.
  const AskedArea none;
  const AskedArea& asked = page.asked ? *page.asked : none;
  std::string out =
      "window.tilegrabData = {\n\"mapsDir\":" + json_string(page.maps_dir) +
      ",\n\"reduction\":" + std::to_string(page.reduction) + ",\n\"scales\":[";
  for (size_t i = 0; i < page.scales.size(); ++i)
    out += (i ? "," : "") + std::to_string(page.scales[i]);
  out += "],\n\"borders\":" + borders(asked.borders) +
         ",\n\"track\":" + points(asked.track) + ",\n\"polygons\":[";
  for (size_t i = 0; i < asked.polygons.size(); ++i)
    out += (i ? "," : "") + points(asked.polygons[i]);
  out += "],\n\"tiles\":[";
  for (size_t i = 0; i < page.tiles.size(); ++i)
    out += (i ? ",\n" : "\n") + tile(page.tiles[i]);
  return out + "\n]};\n";
}

}  // namespace tilegrab
