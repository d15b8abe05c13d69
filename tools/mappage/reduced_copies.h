// Reduced copies of the tiles, for the map page's coarser views: a view
// that shows a tile a few dozen pixels wide loads a small image instead
// of decoding the whole PNG.  They are made once, kept in
// maps-page/reduced/, and made again when a tile's PNG changes
// (tools/companion/reduced_copy.h says where they lie and when one is
// fresh; tilegrab-overview reads them too).
#pragma once

#include <string>

#include "tools/companion/reduced_copy.h"

namespace tilegrab {

enum class Reduced { kMade, kKept, kFailed };

// The copy of the PNG `name` in `maps_dir`, made unless a fresh one is
// there; kFailed, with `error` set to one line, when the PNG cannot be
// read or the copy cannot be written.
Reduced reduce_tile(const std::string& maps_dir, const std::string& name,
                    std::string& error);

}  // namespace tilegrab
