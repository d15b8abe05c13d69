/*
 * Checks the cutting, sharing and naming by their results alone, then one whole archive from end
 * to end. The last test writes PNGs into a scratch directory, has write_kmz pack them, and reads
 * the archive back with entry_of and decode_jpeg to compare sizes, colours and the text of
 * doc.kml. An expectation that fails inside entry_of is reported but does not stop the test.
 */
#include "tools/calibrate/kmz.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unzip.h>

#include <cstdio>
#include <vector>

#include "tools/calibrate/test_tiles.h"
#include "tools/companion/files.h"
#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

// The sizes around the limit show the rounding: 1024 stays whole, while 1025 becomes two parts
// split at 1025 / 2 = 512, so they are 512 and 513 pixels wide.
TEST(CutTile, PiecesOfAtMost1024ThatCoverTheTileExactly) {
  struct Case {
    int size;
    std::vector<int> edges;  // of the rows and the columns alike
  } cases[] = {
      {900, {0, 900}},        {1024, {0, 1024}},
      {1025, {0, 512, 1025}}, {1332, {0, 666, 1332}},
      {1998, {0, 999, 1998}}, {3000, {0, 1000, 2000, 3000}},
  };
  // One degree of latitude but two of longitude, so that mixing up the axes shows in the sums
  // below.
  const GeoRect ground = {46.0, 47.0, 7.0, 9.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CalibratedTile tile = testing::tile("t", 197500, c.size, ground);
    std::vector<KmzPiece> pieces = cut_tile(tile);
    // There is one edge more than there are parts. The tile is square, so it has n rows of n
    // pieces, stored row by row.
    const size_t n = c.edges.size() - 1;
    ASSERT_EQ(pieces.size(), n * n);
    for (size_t row = 0; row < n; ++row) {
      for (size_t column = 0; column < n; ++column) {
        const KmzPiece& p = pieces[row * n + column];
        EXPECT_EQ(p.box.x0, c.edges[column]);
        EXPECT_EQ(p.box.x1, c.edges[column + 1]);
        EXPECT_EQ(p.box.y0, c.edges[row]);
        EXPECT_EQ(p.box.y1, c.edges[row + 1]);
        EXPECT_LE(p.box.x1 - p.box.x0, kMaxPieceSide);
        const std::string name = n == 1 ? "t"
                                        : "t-" + std::to_string(row + 1) + "-" +
                                              std::to_string(column + 1);
        EXPECT_EQ(p.name, name);
        EXPECT_EQ(p.entry, "files/" + name + ".jpg");
        // Linear on the tile's ground; the outer edges exactly its own.
        EXPECT_DOUBLE_EQ(p.ground.west, 7.0 + 2.0 * c.edges[column] / c.size);
        EXPECT_DOUBLE_EQ(p.ground.east,
                         7.0 + 2.0 * c.edges[column + 1] / c.size);
        EXPECT_DOUBLE_EQ(p.ground.north, 47.0 - 1.0 * c.edges[row] / c.size);
        EXPECT_DOUBLE_EQ(p.ground.south,
                         47.0 - 1.0 * c.edges[row + 1] / c.size);
      }
    }
    // EXPECT_DOUBLE_EQ above allows a few units in the last place; these compare exactly, since
    // the outer edges are copied from the tile.
    EXPECT_EQ(pieces.front().ground.north, ground.north);
    EXPECT_EQ(pieces.front().ground.west, ground.west);
    EXPECT_EQ(pieces.back().ground.south, ground.south);
    EXPECT_EQ(pieces.back().ground.east, ground.east);
  }
}

// A side of 900 makes one piece, a side of 1332 or 1998 four. So 25 tiles of 1332 fill an archive
// to exactly 100, and the 26th opens another.
TEST(ShareOut, AtMostAHundredPiecesAnArchiveATileInOne) {
  struct Case {
    std::vector<int> sizes;
    std::vector<size_t> tiles_per_archive;
  } cases[] = {
      {{}, {}},
      {std::vector<int>(100, 900), {100}},
      {std::vector<int>(101, 900), {100, 1}},
      {std::vector<int>(25, 1332), {25}},
      {std::vector<int>(26, 1332), {25, 1}},
      // 97 single pieces, then a tile of four that no longer fits.
      {[] {
         std::vector<int> s(97, 900);
         s.push_back(1998);
         // This one would still fit beside the first 97, but it follows the tile of four into the
         // second archive: hence 97 and 2.
         s.push_back(900);
         return s;
       }(),
       {97, 2}},
  };
  for (const Case& c : cases) {
    std::vector<CalibratedTile> tiles;
    for (int size : c.sizes)
      tiles.push_back(testing::tile("t", 1, size, {0, 1, 0, 1}));
    std::vector<std::vector<size_t>> archives = share_out(tiles);
    std::vector<size_t> counts;
    // Runs on across the archives, so the indexes must come out as 0, 1, 2 and so on, with none
    // lost, repeated or moved.
    size_t next = 0;
    for (const auto& archive : archives) {
      counts.push_back(archive.size());
      for (size_t i : archive) EXPECT_EQ(i, next++);
    }
    EXPECT_EQ(counts, c.tiles_per_archive);
    EXPECT_EQ(next, tiles.size());
  }
}

// The index counts from 0, the names from 1.
TEST(KmzName, OneArchiveOrNumberedOnes) {
  EXPECT_EQ(kmz_name(0, 1), "maps.kmz");
  EXPECT_EQ(kmz_name(0, 3), "maps-1.kmz");
  EXPECT_EQ(kmz_name(2, 3), "maps-3.kmz");
}

// The whole entry, unpacked, or an empty string when the archive has none of that name. The 1
// makes the lookup case-sensitive.
std::string entry_of(unzFile zip, const std::string& name) {
  if (unzLocateFile(zip, name.c_str(), 1) != UNZ_OK) return "";
  EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
  std::string data;
  char buffer[65536];
  int n;
  while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
    data.append(buffer, size_t(n));
  // The loop ends on 0, the end of the entry, but also on a negative count, which is an error.
  EXPECT_EQ(n, 0);
  // Once an entry has been read to its end, closing it also checks its CRC.
  EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK);
  return data;
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Follows the order libjpeg needs: error manager, create, source, header, start. The standard
// error manager exits the process on a fatal error, so data that is no JPEG, such as the empty
// string from entry_of, ends the whole test program.
Decoded decode_jpeg(const std::string& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  // libjpeg reads straight from the string's memory, so `jpeg` has to live until the decoding is
  // done.
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  Decoded out;
  // The output size is settled by jpeg_start_decompress, so it is read only after that call.
  out.width = int(info.output_width);
  out.height = int(info.output_height);
  out.rgb.resize(size_t(out.width) * out.height * 3);
  // jpeg_read_scanlines moves output_scanline on, which both picks the next row and ends the loop.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row =
        out.rgb.data() + size_t(info.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

TEST(WriteKmz, JpegPiecesAndTheirOverlaysInAZip) {
  ScratchDir dir;
  // A 1332 tile in four pieces, a 900 one whole (half transparent: on
  // white), and one whose PNG is not there.
  testing::write_png(dir.file("big.png"), 1332, 1332, 200, 30, 30);
  testing::write_png(dir.file("small.png"), 900, 900, 0, 0, 255, 0);
  const std::vector<CalibratedTile> tiles = {
      testing::tile("big", 197500, 1332, {46.0, 47.0, 7.0, 8.0}),
      testing::tile("small", 300000, 900, {45.0, 46.0, 7.0, 8.0}),
      testing::tile("gone", 300000, 900, {44.0, 45.0, 7.0, 8.0}),
  };
  std::vector<const CalibratedTile*> members;
  members.reserve(tiles.size());
  for (const CalibratedTile& t : tiles) members.push_back(&t);
  std::vector<std::string> skipped;
  auto skip = [&skipped](const CalibratedTile& t, const std::string& reason) {
    skipped.push_back(t.image + ": " + reason);
  };
  const std::string path = dir.file("maps.kmz");
  std::string error;
  ASSERT_TRUE(write_file(
      path,
      [&](std::FILE* f, std::string* e) {
        return write_kmz(f, members, dir.path(), skip, *e);
      },
      error))
      << error;
  // Counted before the second write below, which passes the missing tile to `skip` once more.
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].rfind("gone.png: " + dir.file("gone.png") + ": ", 0), 0u)
      << skipped[0];

  unzFile zip = unzOpen(path.c_str());
  ASSERT_NE(zip, nullptr);
  unz_global_info info;
  ASSERT_EQ(unzGetGlobalInfo(zip, &info), UNZ_OK);
  // Four pieces of big, one of small, and doc.kml.
  EXPECT_EQ(info.number_entry, 6u);
  const std::string doc = entry_of(zip, "doc.kml");
  for (const char* name : {"big-1-1", "big-1-2", "big-2-1", "big-2-2"}) {
    SCOPED_TRACE(name);
    Decoded piece =
        decode_jpeg(entry_of(zip, "files/" + std::string(name) + ".jpg"));
    EXPECT_EQ(piece.width, 666);
    EXPECT_EQ(piece.height, 666);
    // JPEG is lossy, hence the tolerance of 3.
    EXPECT_NEAR(piece.rgb[0], 200, 3);
    EXPECT_NEAR(piece.rgb[1], 30, 3);
    EXPECT_NE(doc.find(std::string("<href>files/") + name + ".jpg</href>"),
              std::string::npos);
  }
  Decoded small = decode_jpeg(entry_of(zip, "files/small.jpg"));
  EXPECT_EQ(small.width, 900);
  // The PNG was written with a red of 0, so 255 here comes from the white behind it; blue would be
  // 255 either way.
  EXPECT_NEAR(small.rgb[0], 255, 3);
  EXPECT_NEAR(small.rgb[2], 255, 3);
  EXPECT_EQ(doc.find("gone"), std::string::npos);
  // The finer scale above, the south-east piece on the tile's corner.
  EXPECT_NE(doc.find("<name>big-2-2</name>\n      <drawOrder>2</drawOrder>"),
            std::string::npos);
  // Row 666 of 1332 lies at 47 - 0.5 degrees and column 666 at 7 + 0.5; south and east are the
  // tile's own.
  EXPECT_NE(doc.find("<north>46.500000000</north>\n        "
                     "<south>46.000000000</south>\n        "
                     "<east>8.000000000</east>\n        "
                     "<west>7.500000000</west>"),
            std::string::npos);
  unzClose(zip);

  // The same tiles make the same bytes.
  const std::string first = read_text(path);
  // `first` holds the earlier bytes, as this write goes to the same path. A time of writing stored
  // in the archive could make the two differ.
  ASSERT_TRUE(write_file(
      path,
      [&](std::FILE* f, std::string* e) {
        return write_kmz(f, members, dir.path(), skip, *e);
      },
      error));
  EXPECT_EQ(read_text(path), first);
}

}  // namespace
}  // namespace tilegrab
