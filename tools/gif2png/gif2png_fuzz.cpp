// libFuzzer target for the converter: any bytes as a GIF file, and the
// same bytes as image rows for the deflate encoder.  Besides not
// crashing, every result must hold up: a decoded image encodes, in both
// efforts, to a PNG that reads back (with libpng) to the same colours,
// -O never larger; and every deflate stream inflates (with zlib) back to
// its input.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/gif2png/deflate.h"
#include "tools/gif2png/gif_reader.h"
#include "tools/gif2png/png_writer.h"
#include "tools/gif2png/test_images.h"

namespace tilegrab {
namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "gif2png_fuzz: %s\n", what);
  std::abort();
}

void check_png(const IndexedImage& image, Effort effort,
               std::vector<uint8_t>& png) {
  std::string error;
  if (!encode_png(image, effort, png, error))
    fault("a decoded image does not encode");
  testing::PngContents back;
  if (!testing::read_png(png, back, error)) fault("libpng cannot read the PNG");
  if (back.image.width != image.width || back.image.height != image.height)
    fault("the PNG has another size");
  if (!testing::first_colour_difference(back.image, image).empty())
    fault("a pixel of the PNG looks different");
}

void check_deflate(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t stride = 1 + data[0] % 64;
  std::vector<uint8_t> input(data + 1, data + size);
  for (DeflateEffort effort : {DeflateEffort{8, 0}, DeflateEffort{4, 1}}) {
    std::vector<uint8_t> z = zlib_compress(input, stride, effort);
    std::vector<uint8_t> back(input.size() + 1);
    uLongf length = back.size();
    if (uncompress(back.data(), &length, z.data(), z.size()) != Z_OK ||
        length != input.size() ||
        !std::equal(input.begin(), input.end(), back.begin()))
      fault("a deflate stream does not inflate to its input");
  }
}

// Any bytes as a GIF file, and as image rows for the deflate encoder.
void check_input(const uint8_t* data, size_t size) {
  check_deflate(data, size);
  IndexedImage image;
  std::string error;
  if (!decode_gif({data, size}, image, error)) {
    if (error.empty() || error.find('\n') != std::string::npos)
      fault("a refusal is not one line");
    return;
  }
  // Large pictures would take the fuzzer's time from the decoder.
  if (image.pixels.size() > (size_t{1} << 20)) return;
  std::vector<uint8_t> plain, best;
  check_png(image, Effort::kNormal, plain);
  check_png(image, Effort::kBest, best);
  if (best.size() > plain.size()) fault("-O made a larger PNG");
}

}  // namespace
}  // namespace tilegrab

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tilegrab::check_input(data, size);
  return 0;
}
