/*
 * Compares whole documents from kml_document with text spelled out by hand, so a change in blanks,
 * line ends or element order fails as well as a wrong number. The expected text is put together
 * from a header, a folder string per scale and a footer. The same overlays are run under a high
 * and a low top draw order, and an empty list comes last.
 */
#include "tools/calibrate/kml.h"

#include <gtest/gtest.h>

#include <vector>

namespace tilegrab {
namespace {

// The strings go in unchanged, so callers pass them already escaped, and `box` with its own
// indents and line ends.
std::string overlay_text(const char* name, const char* href, int order,
                         const char* box) {
  return std::string("    <GroundOverlay>\n      <name>") + name +
         "</name>\n      <drawOrder>" + std::to_string(order) +
         "</drawOrder>\n      <Icon><href>" + href +
         "</href></Icon>\n      <LatLonBox>\n" + box +
         "      </LatLonBox>\n    </GroundOverlay>\n";
}

TEST(KmlDocument, OneFolderPerScaleTheFinerOnTop) {
  // Boxes are south, north, west, east. The coarse overlay stands between the two fine ones, so
  // the test sees both the sorting by scale and the gathering of one scale's overlays in their
  // given order.
  const std::vector<Overlay> overlays = {
      {"fine", "fine.png", 50000, {47.0, 47.25, 8.0, 8.5}},
      {"coarse", "coarse.png", 300000, {-1.5, 0.5, -2.0, 1.0}},
      {"a&b", "a&b.png", 50000, {47.25, 47.5, 8.5, 9.0}},
  };
  const std::string header =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n"
      "  <name>maps</name>\n";
  const std::string coarse_folder =
      "  <Folder>\n    <name>1:300000</name>\n" +
      overlay_text("coarse", "coarse.png", 1,
                   "        <north>0.500000000</north>\n"
                   "        <south>-1.500000000</south>\n"
                   "        <east>1.000000000</east>\n"
                   "        <west>-2.000000000</west>\n") +
      "  </Folder>\n";
  // Takes the order because the top changes it: 2 under a top of 50, 1 under a top of 1.
  auto fine_folder = [](int order) {
    return "  <Folder>\n    <name>1:50000</name>\n" +
           overlay_text("fine", "fine.png", order,
                        "        <north>47.250000000</north>\n"
                        "        <south>47.000000000</south>\n"
                        "        <east>8.500000000</east>\n"
                        "        <west>8.000000000</west>\n") +
           overlay_text("a&amp;b", "a&amp;b.png", order,
                        "        <north>47.500000000</north>\n"
                        "        <south>47.250000000</south>\n"
                        "        <east>9.000000000</east>\n"
                        "        <west>8.500000000</west>\n") +
           "  </Folder>\n";
  };
  const std::string footer = "</Document>\n</kml>\n";
  EXPECT_EQ(kml_document("maps", overlays, 50),
            header + coarse_folder + fine_folder(2) + footer);
  // The draw order stops at the top the viewer takes.
  EXPECT_EQ(kml_document("maps", overlays, 1),
            header + coarse_folder + fine_folder(1) + footer);
  // No overlays give no scales and so no Folder, but still a complete document.
  EXPECT_EQ(kml_document("maps", {}, 50), header + footer);
}

}  // namespace
}  // namespace tilegrab
