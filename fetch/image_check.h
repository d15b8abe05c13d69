// What a downloaded GIF and a converted PNG hold, read from their bytes:
// whether the GIF is one whole image, and how large the PNG is (its
// header read by geo/png_header.h).
#pragma once

#include <string_view>

#include "geo/png_header.h"

namespace tilegrab {

// True when `gif` is a GIF whose blocks run from its header to its
// trailer and end exactly there, and no whole GIF begins later in it.  A
// download joined from two (a try after a broken one), cut short, or
// followed by anything fails it.
bool gif_is_whole(std::string_view gif);

}  // namespace tilegrab
