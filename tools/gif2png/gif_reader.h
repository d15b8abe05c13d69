// Decoding the first image of a GIF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/gif2png/indexed_image.h"

namespace tilegrab {

// The largest screen and image accepted: well above any tile (at most
// 1998 x 1998), and small enough that no input makes us allocate more
// than a few times kMaxPixels bytes.
inline constexpr int64_t kMaxSide = 8192;
inline constexpr int64_t kMaxPixels = int64_t{1} << 24;

// Decodes the first image of the GIF file held in `data` as it appears on
// the GIF's logical screen.  Pixels the image leaves uncovered take the
// transparent index when the image has one, else the screen's background
// colour.  The palette is the image's own colour table, else the global
// one; it is extended with black entries so that it covers every index in
// use.  A screen or image larger than the limits above, and an image that
// reaches outside its screen, are refused.  The file is read up to its
// trailer; once the first image is whole (its data read up to the
// terminating block), a file that ends early still gives that image.
// Decoding stops at the image's last pixel: data beyond it is passed over,
// not decoded.  Image data that ends before that pixel is refused as
// truncated; data that uses an LZW code before defining it, or an LZW
// code size above 8 bits, as damaged.  On failure, returns false and sets
// `error` to one line.
bool decode_gif(std::span<const uint8_t> data, IndexedImage& image,
                std::string& error);

}  // namespace tilegrab
