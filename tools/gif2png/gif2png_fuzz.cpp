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

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "gif2png_fuzz: %s\n", what);
  std::abort();
}

void check_png(const gif2png::IndexedImage& image, gif2png::Effort effort,
               std::vector<uint8_t>* png) {
  std::string error;
  if (!gif2png::encode_png(image, effort, png, &error))
    fault("a decoded image does not encode");
  gif2png::fixtures::PngContents back;
  if (!gif2png::fixtures::read_png(*png, &back, &error))
    fault("libpng cannot read the PNG");
  if (back.image.width != image.width || back.image.height != image.height)
    fault("the PNG has another size");
  if (!gif2png::fixtures::first_colour_difference(back.image, image).empty())
    fault("a pixel of the PNG looks different");
}

void check_deflate(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t stride = 1 + data[0] % 64;
  std::vector<uint8_t> input(data + 1, data + size);
  for (gif2png::DeflateEffort effort :
       {gif2png::DeflateEffort{8, 0}, gif2png::DeflateEffort{4, 1}}) {
    std::vector<uint8_t> z = gif2png::zlib_compress(input, stride, effort);
    std::vector<uint8_t> back(input.size() + 1);
    uLongf length = back.size();
    if (uncompress(back.data(), &length, z.data(), z.size()) != Z_OK ||
        length != input.size() ||
        !std::equal(input.begin(), input.end(), back.begin()))
      fault("a deflate stream does not inflate to its input");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_deflate(data, size);
  gif2png::IndexedImage image;
  std::string error;
  if (!gif2png::decode_gif({data, size}, &image, &error)) {
    if (error.empty() || error.find('\n') != std::string::npos)
      fault("a refusal is not one line");
    return 0;
  }
  // Large pictures would take the fuzzer's time from the decoder.
  if (image.pixels.size() > (size_t{1} << 20)) return 0;
  std::vector<uint8_t> plain, best;
  check_png(image, gif2png::Effort::kNormal, &plain);
  check_png(image, gif2png::Effort::kBest, &best);
  if (best.size() > plain.size()) fault("-O made a larger PNG");
  return 0;
}
