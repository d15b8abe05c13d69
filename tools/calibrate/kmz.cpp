/*
 * Cuts calibrated tiles into JPEG pieces and packs them into zip archives with a KML index.
 * share_out counts pieces with the same parts_for that cut_tile uses, so the two agree on how many
 * a tile makes. write_kmz takes the tiles of one archive, decodes and cuts each in turn, and
 * collects an overlay for each piece it adds; doc.kml is made from that list and so goes in last.
 * A tile image that fails costs only that tile, while a failed write to the archive ends the call.
 */
#include "tools/calibrate/kmz.h"

#include "tools/calibrate/kml.h"
#include "tools/calibrate/png_image.h"
#include "tools/calibrate/zip_writer.h"
#include "tools/companion/files.h"

namespace tilegrab {
namespace {

// The edges of `count` parts of `size` pixels: part k runs from
// edge(k) to edge(k + 1).
int edge(int size, int count, int k) { return int(int64_t(size) * k / count); }

// Division rounded up: 1024 gives 1, 1025 gives 2048 / 1024 = 2.
int parts_for(int size) { return (size + kMaxPieceSide - 1) / kMaxPieceSide; }

// `row` and `column` count from 0 but from 1 in the name: the first of four pieces of "big" is
// "big-1-1".
std::string piece_name(const std::string& stem, int rows, int columns, int row,
                       int column) {
  if (rows == 1 && columns == 1) return stem;
  return stem + "-" + std::to_string(row + 1) + "-" +
         std::to_string(column + 1);
}

// Reads and decodes the tile's PNG; false with `reason` set.
bool read_tile_image(const std::string& maps_dir, const CalibratedTile& tile,
                     RgbImage& image, std::string& reason) {
  const std::string path = join_path(maps_dir, tile.image);
  File file;
  std::string error;
  if (open_regular(path, file, error) != Opened::kOk) {
    reason = path + ": " + error;
    return false;
  }
  if (!read_png_rgb(file.get(), image, error)) {
    reason = path + ": " + error;
    return false;
  }
  // cut_tile lays out its boxes from the index's sizes, not the image's, so a PNG of another size
  // would be cut at the wrong pixels.
  if (image.width != tile.width || image.height != tile.height) {
    reason = path + ": not the size the map index gives";
    return false;
  }
  return true;
}

}  // namespace

std::vector<KmzPiece> cut_tile(const CalibratedTile& tile) {
  const int rows = parts_for(tile.height);
  const int columns = parts_for(tile.width);
  const double dx = degrees_per_pixel_x(tile);
  const double dy = degrees_per_pixel_y(tile);
  std::vector<KmzPiece> pieces;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      KmzPiece piece;
      piece.name = piece_name(tile.stem, rows, columns, row, column);
      piece.entry = "files/" + piece.name + ".jpg";
      piece.box = {edge(tile.width, columns, column),
                   edge(tile.height, rows, row),
                   edge(tile.width, columns, column + 1),
                   edge(tile.height, rows, row + 1)};
      // The outer edges are the tile's own, not sums of pixel sizes.
      const GeoRect& g = tile.ground;
      // Two pieces that meet work out their common edge by the same formula, as the upper one's y1
      // is the lower one's y0, so no gap opens between them. With 1332 rows from 47 to 46 degrees
      // the inner edge is 47 - 666 / 1332 = 46.5.
      piece.ground.north = row == 0 ? g.north : g.north - piece.box.y0 * dy;
      piece.ground.south =
          row == rows - 1 ? g.south : g.north - piece.box.y1 * dy;
      piece.ground.west = column == 0 ? g.west : g.west + piece.box.x0 * dx;
      piece.ground.east =
          column == columns - 1 ? g.east : g.west + piece.box.x1 * dx;
      pieces.push_back(piece);
    }
  }
  return pieces;
}

std::vector<std::vector<size_t>> share_out(
    std::span<const CalibratedTile> tiles) {
  std::vector<std::vector<size_t>> archives;
  size_t pieces_in_last = 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const size_t pieces =
        size_t(parts_for(tiles[i].width)) * size_t(parts_for(tiles[i].height));
    // The empty test comes first because back() below needs an archive to return. A tile that
    // would pass the limit starts a new one: 97 pieces and a tile of 4 make 101. Earlier archives
    // are not topped up later, which keeps the tiles in order.
    if (archives.empty() || pieces_in_last + pieces > kMaxPiecesPerArchive) {
      archives.emplace_back();
      pieces_in_last = 0;
    }
    archives.back().push_back(i);
    pieces_in_last += pieces;
  }
  return archives;
}

std::string kmz_name(size_t index, size_t count) {
  if (count == 1) return "maps.kmz";
  return "maps-" + std::to_string(index + 1) + ".kmz";
}

bool write_kmz(std::FILE* file, std::span<const CalibratedTile* const> tiles,
               const std::string& maps_dir,
               const std::function<void(const CalibratedTile&,
                                        const std::string&)>& skipped,
               std::string& error) {
  ZipWriter zip(file);
  if (!zip.ok()) {
    error = "cannot start the archive";
    return false;
  }
  std::vector<Overlay> overlays;
  for (const CalibratedTile* tile : tiles) {
    RgbImage image;
    std::string reason;
    if (!read_tile_image(maps_dir, *tile, image, reason)) {
      skipped(*tile, reason);
      continue;
    }
    std::vector<KmzPiece> pieces = cut_tile(*tile);
    // All of a tile's pieces are encoded before the first is added, so a tile that fails halfway
    // leaves neither entries nor overlays behind.
    std::vector<std::string> jpegs(pieces.size());
    bool encoded = true;
    for (size_t k = 0; k < pieces.size() && encoded; ++k)
      encoded =
          encode_jpeg(image, pieces[k].box, kMaxPieceBytes, jpegs[k], reason);
    if (!encoded) {
      skipped(*tile, reason);
      continue;
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
      if (!zip.add(pieces[k].entry, jpegs[k], false)) {
        error = "cannot write " + pieces[k].entry + " into the archive";
        return false;
      }
      // The entry's name serves as the href too, which ties the overlay to its picture in the
      // archive.
      overlays.push_back(
          {pieces[k].name, pieces[k].entry, tile->scale, pieces[k].ground});
    }
  }
  if (!zip.add("doc.kml", kml_document("maps", overlays, kTopGarminDrawOrder),
               true) ||
      !zip.finish()) {
    error = "cannot finish the archive";
    return false;
  }
  return true;
}

}  // namespace tilegrab
