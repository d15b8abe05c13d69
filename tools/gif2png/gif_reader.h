// Decoding the first image of a GIF file.

#ifndef TILEGRAB_TOOLS_GIF2PNG_GIF_READER_H_
#define TILEGRAB_TOOLS_GIF2PNG_GIF_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/gif2png/indexed_image.h"

namespace gif2png {

// The largest picture accepted, in pixels (16384 x 16384), so that a
// damaged size field cannot make us allocate gigabytes.
inline constexpr size_t kMaxPixels = size_t{1} << 28;

// Decodes the first image of the GIF file held in `data` as it appears on
// the GIF's logical screen.  The screen grows to hold the whole image when
// it is smaller.  Pixels the image leaves uncovered take the transparent
// index when the image has one, else the screen's background colour.  The
// palette is the image's own colour table, else the global one; it is
// extended with black entries so that it covers every index in use.  The
// whole file is read up to its trailer, so a file cut short anywhere is
// refused.  On failure, returns false and sets `error` to one line.
bool decode_gif(std::span<const uint8_t> data, IndexedImage* image,
                std::string* error);

}  // namespace gif2png

#endif  // TILEGRAB_TOOLS_GIF2PNG_GIF_READER_H_
