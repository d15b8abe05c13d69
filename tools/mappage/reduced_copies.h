// Reduced copies of the tiles, for the map page's coarser views: a view
// that shows a tile a few dozen pixels wide loads a small image instead
// of decoding the whole PNG.  They are made once, kept in
// maps-page/reduced/, and made again when a tile's PNG changes: a copy
// carries its PNG's modification time, and one whose time differs from
// its PNG's is stale.

#pragma once

#include <string>

namespace mappage {

inline constexpr char kReducedFolder[] = "maps-page/reduced";
// Each side of a copy is this many times smaller than its tile's.
inline constexpr int kReduction = 8;

enum class Reduced { kMade, kKept, kFailed };

// The copy of the PNG `name` in `maps_dir`, made unless a fresh one is
// there; kFailed, with `error` set to one line, when the PNG cannot be
// read or the copy cannot be written.
Reduced reduce_tile(const std::string& maps_dir, const std::string& name,
                    std::string& error);

// The copy's path relative to the maps directory, as the page names it.
std::string reduced_name(const std::string& name);

}  // namespace mappage
