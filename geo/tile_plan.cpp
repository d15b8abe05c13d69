#include "geo/tile_plan.h"

#include "geo/tile_grid.h"

namespace tilegrab {

namespace {

// Thrown from inside the walk to stop it at the limit.
struct TooManyTiles {};

}  // namespace

std::optional<std::vector<GeoPoint>> plan_tiles(
    const ScalePlan& plan, std::size_t limit,
    const std::function<void()>& poll) {
  std::vector<GeoPoint> tiles;
  if (poll) poll();
  // Every row starts at the start longitude and hands it on when it lies
  // below the end; otherwise every row is empty, however many there are.
  if (!(plan.borders.start_lon < plan.borders.end_lon)) return tiles;
  // The poll counts every tile of the grid looked at: a filter may keep
  // few of many.
  ScalePlan polled = plan;
  std::size_t looked_at = 0;
  auto count = [&] {
    if (poll && ++looked_at % kPlanPollTiles == 0) poll();
  };
  if (plan.keep_tile) {
    polled.keep_tile = [&](double lat, double lon) {
      count();
      return plan.keep_tile(lat, lon);
    };
  }
  // Each row now holds a tile of the grid, so an unfiltered walk reaches
  // the limit within as many rows.
  try {
    walk_plan(polled, [&](double lat, double lon) {
      if (tiles.size() == limit) throw TooManyTiles{};
      tiles.push_back({lat, lon});
      if (!plan.keep_tile) count();
    });
  } catch (const TooManyTiles&) {
    return std::nullopt;
  }
  return tiles;
}

std::optional<std::vector<GeoPoint>> plan_tiles(
    const Borders& borders, const GridSteps& steps, std::size_t limit,
    const std::function<void()>& poll) {
  ScalePlan plan;
  plan.borders = borders;
  plan.walk_steps = steps;
  return plan_tiles(plan, limit, poll);
}

}  // namespace tilegrab
