// make_map_tiles DIR: writes the converter benchmark's tiles into DIR,
// one GIF for each palette size and tile size, named COLOURSc-SIZE.gif.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "bench/map_tiles.h"
#include "tools/gif2png/gif_writer.h"

namespace {

// The with-giflib comparison draws its tiles from equal lists, so the files written here hold the
// same images.
const int kColours[] = {9, 32, 256};
const int kSizes[] = {900, 1332, 1998};

bool write(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()),
            static_cast<std::streamsize>(data.size()));
  // Closing flushes the last buffered bytes, so a late write error still shows in the stream's
  // state. A file that could not be opened also gives false.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

// Exits with 2 for wrong usage and 1 at the first failure, leaving the files already written. DIR
// must exist, since opening a file does not create it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_map_tiles DIR\n");
    return 2;
  }
  try {
    for (int colours : kColours) {
      for (int size : kSizes) {
        std::string path = std::string(argv[1]) + "/" +
                           std::to_string(colours) + "c-" +
                           std::to_string(size) + ".gif";
        if (!write(path, tilegrab::testing::encode_gif(
                             bench::map_tile(colours, size)))) {
          std::fprintf(stderr, "make_map_tiles: cannot write %s\n",
                       path.c_str());
          return 1;
        }
        // Printed only after a successful write.
        std::printf("%s\n", path.c_str());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_map_tiles: %s\n", e.what());
    return 1;
  }
  return 0;
}
