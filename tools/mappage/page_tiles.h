// The tiles of a maps directory as the map page shows them: each line of
// maps.txt that places a tile, with its ground and whether its PNG is
// there to be shown.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "geo/footprint.h"
#include "geo/index_line.h"

namespace tilegrab {

struct PageTile {
  IndexEntry entry;
  GeoRect ground;        // the same corners as tilegrab-calibrate's
  std::string line;      // the index line as it stands, without CR LF
  std::string problem;   // "": the PNG is there; else why it is not shown
  bool missing = false;  // no file by the tile's name
  std::string reduced;   // its reduced copy, relative to the directory; ""
};

struct DirectoryTiles {
  std::vector<PageTile> tiles;
  int skipped = 0;  // lines that place no tile
  int missing = 0;
  int unreadable = 0;
};

// Reads the map index `index` of the maps directory `maps_dir` into
// `found`, telling `err` of each line that places no tile (at most a few
// by line, then only their number).
void read_tiles(std::FILE* index, const std::string& maps_dir,
                const std::string& index_path, std::ostream& err,
                DirectoryTiles& found);

}  // namespace tilegrab
