// Test fixtures for gif2png: GIF files made by giflib's encoder and by
// hand, a PNG reader, and a scratch directory.

#ifndef TILEGRAB_TOOLS_GIF2PNG_TEST_IMAGES_H_
#define TILEGRAB_TOOLS_GIF2PNG_TEST_IMAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gif2png/indexed_image.h"

namespace gif2png::fixtures {

// A picture of `1 << bits` colours whose pixels differ from their
// neighbours in both directions, with distinct palette entries.
IndexedImage pattern(int width, int height, int bits);

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;     // row by row from the top
  std::vector<Rgb> local_palette;  // a power of two entries, or none
  bool interlaced = false;         // rows stored in the four passes
  int transparent = -1;            // written in a graphic control block
};

struct GifLayout {
  int width = 0;
  int height = 0;
  int background = 0;
  std::vector<Rgb> global_palette;  // a power of two entries, or none
  std::vector<GifFrame> frames;
};

// The GIF file giflib's encoder writes for `layout`.
std::vector<uint8_t> encode_gif(const GifLayout& layout);

// A GIF of one screen-sized frame showing `image`, whose palette must
// have a power of two entries.
std::vector<uint8_t> encode_gif(const IndexedImage& image,
                                bool interlaced = false);

// A GIF89a written byte by byte, without giflib: every pixel is sent as a
// literal LZW code, so the rows land in the file exactly as given.
struct PackedGif {
  int width = 0;
  int height = 0;
  int bits = 2;  // LZW code size, 2 to 8
  // The global colour table: a power of two entries, at most 1 << bits,
  // or none at all.
  std::vector<Rgb> palette;
  std::vector<std::vector<uint8_t>> rows_in_file_order;
  bool interlaced = false;  // only sets the flag
  int transparent = -1;
};
std::vector<uint8_t> pack_gif(const PackedGif& gif);

// What a PNG file holds, as libpng reads it.
struct PngContents {
  IndexedImage image;  // transparent: the one index whose alpha is 0
  int bit_depth = 0;
  int color_type = -1;
  int interlace = -1;
  std::vector<uint8_t> alpha;  // the tRNS entries, if any
};
bool read_png(const std::vector<uint8_t>& png, PngContents* contents,
              std::string* error);

// Where two images differ, in words, or "" when they are the same.
std::string first_difference(const IndexedImage& actual,
                             const IndexedImage& expected);

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& data);
bool exists(const std::string& path);

// A fresh directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

}  // namespace gif2png::fixtures

#endif  // TILEGRAB_TOOLS_GIF2PNG_TEST_IMAGES_H_
