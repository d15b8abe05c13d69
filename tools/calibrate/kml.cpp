/*
 * Turns a flat list of overlays into one KML string. kml_document reduces the overlays' scales to
 * a descending list without repeats, then writes a Folder for each and hands the matching overlays
 * to add_overlay, which appends to the same string. Titles, names and hrefs are escaped before
 * element wraps them in tags.
 */
#include "tools/calibrate/kml.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "tools/calibrate/number_text.h"
#include "tools/companion/text_escape.h"

namespace tilegrab {
namespace {

// A nanodegree: a tenth of a millimetre.
constexpr int kDecimals = 9;

// Puts `text` in as it is, so free text has to go through xml_text first.
std::string element(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + text + "</" + name + ">";
}

void add_overlay(const Overlay& overlay, int draw_order, std::string& out) {
  const GeoRect& b = overlay.box;
  out +=
      "    <GroundOverlay>\n"
      "      " +
      element("name", xml_text(overlay.name)) +
      "\n"
      "      " +
      element("drawOrder", std::to_string(draw_order)) +
      "\n"
      "      <Icon>" +
      element("href", xml_text(overlay.href)) +
      "</Icon>\n"
      "      <LatLonBox>\n"
      "        " +
      element("north", fixed(b.north, kDecimals)) +
      "\n"
      "        " +
      element("south", fixed(b.south, kDecimals)) +
      "\n"
      "        " +
      element("east", fixed(b.east, kDecimals)) +
      "\n"
      "        " +
      element("west", fixed(b.west, kDecimals)) +
      "\n"
      "      </LatLonBox>\n"
      "    </GroundOverlay>\n";
}

}  // namespace

std::string kml_document(const std::string& title,
                         std::span<const Overlay> overlays,
                         int top_draw_order) {
  std::vector<int> scales;
  for (const Overlay& o : overlays) scales.push_back(o.scale);
  std::sort(scales.begin(), scales.end(), std::greater<int>());
  // unique drops only neighbouring repeats, so it relies on the sort: 50000, 300000, 50000 becomes
  // 300000, 50000.
  scales.erase(std::unique(scales.begin(), scales.end()), scales.end());

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
      "<Document>\n"
      "  " +
      element("name", xml_text(title)) + "\n";
  for (size_t rank = 0; rank < scales.size(); ++rank) {
    // Past the top the finer scales share one order: with a top of 2, ranks 0, 1 and 2 get 1, 2
    // and 2.
    const int draw_order = std::min(int(rank) + 1, top_draw_order);
    out +=
        "  <Folder>\n"
        "    " +
        element("name", "1:" + std::to_string(scales[rank])) + "\n";
    for (const Overlay& o : overlays)
      if (o.scale == scales[rank]) add_overlay(o, draw_order, out);
    out += "  </Folder>\n";
  }
  return out + "</Document>\n</kml>\n";
}

}  // namespace tilegrab
