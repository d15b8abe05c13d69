#include "geo/tile_plan.h"

#include "geo/tile_grid.h"

namespace tilegrab {

namespace {

// Thrown from inside the walk to stop it at the limit.
struct TooManyTiles {};

}  // namespace

std::optional<std::vector<TileCentre>> plan_tiles(
    const Borders& borders, const GridSteps& steps, int snapped_scale,
    std::size_t limit, const std::function<void()>& poll) {
  std::vector<TileCentre> tiles;
  if (poll) poll();
  // Every row starts at the start longitude and hands it on when it lies
  // below the end; otherwise every row is empty, however many there are.
  if (!(borders.start_lon < borders.end_lon)) return tiles;
  // Each row now holds a tile, so the walk reaches the limit within as
  // many rows.
  try {
    walk_grid(borders, steps, snapped_scale, [&](double lat, double lon) {
      if (tiles.size() == limit) throw TooManyTiles{};
      tiles.push_back({lat, lon});
      if (poll && tiles.size() % kPlanPollTiles == 0) poll();
    });
  } catch (const TooManyTiles&) {
    return std::nullopt;
  }
  return tiles;
}

}  // namespace tilegrab
