// Where a tile's reduced copy lies and whether it is fresh: tilegrab-mappage
// makes the copies for its page's coarser views, and tilegrab-overview
// reads one instead of the whole PNG where its place is no larger.  A
// copy carries its PNG's modification time; one whose time differs from
// its PNG's is stale.

#pragma once

#include <cstdio>
#include <string>

namespace tilegrab {

// In the maps directory.
inline constexpr char kReducedFolder[] = "maps-page/reduced";
// Each side of a copy is this many times smaller than its tile's.
inline constexpr int kReduction = 8;

// A side of a copy: an eighth of its tile's, rounded up.
int reduced_side(int side);

// The copy of the tile `name`, relative to the maps directory.
std::string reduced_name(const std::string& name);

// Whether the file at `copy` is a copy made of the tile that `tile` has
// open, as it is now: a regular file with the tile's modification time.
bool is_fresh_copy(std::FILE* tile, const std::string& copy);

}  // namespace tilegrab
