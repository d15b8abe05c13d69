// What a downloaded GIF and a converted PNG hold, read from their bytes:
// whether the GIF is one whole image, and how large the PNG is.
#pragma once

#include <optional>
#include <string_view>

namespace tilegrab {

struct PixelSize {
  long long width = 0;
  long long height = 0;
  bool operator==(const PixelSize&) const = default;
};

// True when `gif` is a GIF whose blocks run from its header to its
// trailer and end exactly there.  A download joined from two (a try
// after a broken one), cut short, or followed by anything fails it.
bool gif_is_whole(std::string_view gif);

// The width and height in a PNG's header (its IHDR chunk); nullopt when
// `png` does not begin as a PNG does.
std::optional<PixelSize> png_size(std::string_view png);

// Bytes enough for png_size().
inline constexpr std::size_t kPngHeaderBytes = 24;

}  // namespace tilegrab
