// One line of the map index, maps.txt in the maps directory: one line per
// converted tile, written by tilegrab and read back by a resumed run and
// by the companion programs,
//   FRITZ NAME.png SCALE WIDTH HEIGHT LAT LON
// ended by CR LF.  Text in, values out.
#pragma once

#include <string>
#include <string_view>

namespace tilegrab {

// The map index's name within the maps directory.
inline constexpr char kIndexFileName[] = "maps.txt";

// What one index line says about a tile.
struct IndexEntry {
  std::string name;  // the PNG's file name, NAME.png
  int scale = 0;     // the actual scale the tile was fetched at
  int width = 0;     // image size in pixels
  int height = 0;
  double lat = 0;  // the tile's centre, decimal degrees
  double lon = 0;
};

// The line with its CR LF; the position to six decimals.
std::string format_index_line(const IndexEntry& entry);

// Reads one index line, given without its final '\n'; a '\r' before it is
// dropped.  The name is everything between the keyword and the five
// numbers, so a tile prefix with blanks in it still reads.  The numbers
// must be whole: a positive scale, image sizes, and finite coordinates.
// On failure, returns false, leaves `entry` as it was and sets `reason`
// to what is wrong.
bool parse_index_line(std::string_view line, IndexEntry* entry,
                      std::string* reason);

}  // namespace tilegrab
