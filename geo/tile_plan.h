// The tiles of a run, worked out before the first download: the grid walk
// written down as a list, so that the run knows its real number of tiles
// and can name each one before fetching any.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "geo/scale_plan.h"

namespace tilegrab {

// More tiles than a run would ever finish: at the one-second pause alone
// eleven days, and hundreds of gigabytes of maps.
inline constexpr std::size_t kMaxPlannedTiles = 1000000;

// How often, in tiles of the grid looked at, the planning walk calls its
// `poll`.
inline constexpr std::size_t kPlanPollTiles = 4096;

// The tile centres walk_plan hands on for `plan`, in its order, when there
// are at most `limit`; nullopt when there are more.  Without a filter the
// time is bounded by `limit`: rows that hold no tile are never walked one
// by one.  With one, every tile of the grid is looked at, kept or not.
// `poll`, when given, is called before the first tile and after every
// kPlanPollTiles tiles looked at; whatever it throws abandons the walk and
// reaches the caller (that is how a run asked to stop ends while it plans).
std::optional<std::vector<GeoPoint>> plan_tiles(
    const ScalePlan& plan, std::size_t limit,
    const std::function<void()>& poll = {});

// The same for the whole grid over `borders`, no tile left out.
std::optional<std::vector<GeoPoint>> plan_tiles(
    const Borders& borders, const GridSteps& steps, std::size_t limit,
    const std::function<void()>& poll = {});

}  // namespace tilegrab
