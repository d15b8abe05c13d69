// The JPEG images of a Garmin custom map, encoded with libjpeg-turbo.

#ifndef TILEGRAB_TOOLS_CALIBRATE_JPEG_WRITER_H_
#define TILEGRAB_TOOLS_CALIBRATE_JPEG_WRITER_H_

#include <cstddef>
#include <string>

#include "tools/calibrate/png_image.h"

namespace calibrate {

using tilegrab::RgbImage;

// A rectangle of pixels, x0 <= x < x1, y0 <= y < y1.
struct PixelBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

// The part `box` of `image` as a baseline JPEG of at most `max_bytes`:
// at the first of a few falling qualities that makes it small enough.
// False, with `reason` set, when none does or the encoder fails.
bool encode_jpeg(const RgbImage& image, const PixelBox& box, size_t max_bytes,
                 std::string* jpeg, std::string* reason);

}  // namespace calibrate

#endif  // TILEGRAB_TOOLS_CALIBRATE_JPEG_WRITER_H_
