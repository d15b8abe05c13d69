// The tiles of a run, worked out before the first download: the grid walk
// written down as a list, so that the run knows its real number of tiles
// and can name each one before fetching any.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/settings.h"

namespace tilegrab {

// More tiles than a run would ever finish: at the one-second pause alone
// eleven days, and hundreds of gigabytes of maps.
inline constexpr std::size_t kMaxPlannedTiles = 1000000;

// The tile centres walk_plan hands on for `plan`, in its order, when there
// are at most `limit`; nullopt when there are more.  Without a filter the
// time is bounded by `limit`: rows that hold no tile are never walked one
// by one.  With one, every tile of the grid is looked at, kept or not.
std::optional<std::vector<TileCentre>> plan_tiles(const RunPlan& plan,
                                                  std::size_t limit);

// The same for the whole grid over `borders`, no tile left out.
std::optional<std::vector<TileCentre>> plan_tiles(const Borders& borders,
                                                  const GridSteps& steps,
                                                  int snapped_scale,
                                                  std::size_t limit);

}  // namespace tilegrab
