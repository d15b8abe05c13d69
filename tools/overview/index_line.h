// One line of the map index maps.txt, as tilegrab writes it:
//   FRITZ NAME.png SCALE WIDTH HEIGHT LAT LON
// ended by CR LF.

#ifndef TILEGRAB_TOOLS_OVERVIEW_INDEX_LINE_H_
#define TILEGRAB_TOOLS_OVERVIEW_INDEX_LINE_H_

#include <string>
#include <string_view>

namespace overview {

struct IndexEntry {
  std::string name;  // the tile's PNG, named as in the maps directory
  int scale = 0;     // map scale denominator the tile was fetched at
  int width = 0;     // image size in pixels
  int height = 0;
  double lat = 0;  // the tile's centre, decimal degrees
  double lon = 0;
};

// Reads one index line, given without its final '\n'; a '\r' before it is
// dropped.  The name is everything between the keyword and the five
// numbers, so a tile prefix with blanks in it still reads.  The numbers
// must be whole: a positive scale, image sizes, and finite coordinates.
// On failure, returns false and sets `reason` to what is wrong.
bool parse_index_line(std::string_view line, IndexEntry* entry,
                      std::string* reason);

}  // namespace overview

#endif  // TILEGRAB_TOOLS_OVERVIEW_INDEX_LINE_H_
