// --format kmz: a Garmin custom map.  Each tile is cut into pieces of at
// most 1024 x 1024 pixels, each a JPEG of at most 3 MB under files/ in
// the archive, with a doc.kml laying each piece on its ground; an
// archive holds at most 100 pieces, so a large maps directory makes
// several.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/calibrate/calibrated_tile.h"
#include "tools/calibrate/jpeg_writer.h"

namespace tilegrab {

// What Garmin's devices take from a custom map.
inline constexpr int kMaxPieceSide = 1024;
inline constexpr size_t kMaxPieceBytes = size_t{3} * 1024 * 1024;
inline constexpr size_t kMaxPiecesPerArchive = 100;
// Garmin's devices read draw orders up to 50.
inline constexpr int kTopGarminDrawOrder = 50;

struct KmzPiece {
  std::string name;   // NAME, or NAME-ROW-COLUMN of a tile cut up
  std::string entry;  // its name in the archive, files/NAME....jpg
  PixelBox box;       // where it lies in the tile's image
  GeoRect ground;
};

// A tile cut into the fewest pieces of at most kMaxPieceSide a side,
// rows of them from the north, as nearly alike in size as whole pixels
// allow.
std::vector<KmzPiece> cut_tile(const CalibratedTile& tile);

// The tiles shared out to archives in their order, each archive's pieces
// at most kMaxPiecesPerArchive, a tile's pieces in one archive: the
// indexes of each archive's tiles.
std::vector<std::vector<size_t>> share_out(
    std::span<const CalibratedTile> tiles);

// maps.kmz for one archive; maps-1.kmz, maps-2.kmz, ... for several.
std::string kmz_name(size_t index, size_t count);

// Writes one archive into `file` from the tiles' PNGs in `maps_dir`: the
// pieces as JPEG, then doc.kml with an overlay for each piece written.
// A tile whose image cannot be read or encoded is left out and passed to
// `skipped` with the reason.  False, with `error` set, when the archive
// cannot be written.
bool write_kmz(std::FILE* file, std::span<const CalibratedTile* const> tiles,
               const std::string& maps_dir,
               const std::function<void(const CalibratedTile&,
                                        const std::string&)>& skipped,
               std::string& error);

}  // namespace tilegrab
