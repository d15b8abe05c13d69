// Map-like test pictures for the converter's benchmark: palette images
// drawn the way road maps are, with flat areas, roads, a dashed border and
// small antialiased labels, from a fixed seed so that every run measures
// the same files.
#pragma once

#include "tools/gif2png/indexed_image.h"

namespace bench {

// `colours` is 9 (hard edges, as the map service draws), 32 (three
// levels of antialiasing) or 256 (sixteen levels of antialiasing);
// the palette has the next power of two entries, as a GIF's table must.
tilegrab::IndexedImage map_tile(int colours, int size);

}  // namespace bench
