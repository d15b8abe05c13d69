#include "app/run_plans.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_set>

#include "app/polygon_file.h"
#include "app/track_file.h"
#include "base/run_end.h"
#include "base/text_format.h"
#include "geo/area_cover.h"
#include "geo/footprint.h"
#include "geo/on_earth.h"
#include "geo/scale.h"
#include "geo/tile_grid.h"
#include "geo/tile_name.h"
#include "geo/tile_plan.h"

namespace tilegrab {

namespace {

// A plan for each asked scale, in order, leaving out a scale that would
// fetch the maps of an earlier one again.  `finish` fills in the rest of
// a plan whose scales are settled.
template <class Finish>
std::vector<ScaleRun> plan_scales(const RunRequest& request,
                                  const Edition& edition, Finish finish) {
  std::vector<ScaleRun> plans;
  for (int requested : asked_scales(request)) {
    ScaleRun scale;
    scale.plan = start_plan(request, edition);
    settle_scales(scale.plan, request, requested, edition);
    bool again = false;
    for (const ScaleRun& earlier : plans)
      again = again || same_maps(earlier.plan, scale.plan);
    if (again) continue;
    finish(scale, requested);
    plans.push_back(std::move(scale));
  }
  return plans;
}

// Thousandths of a degree, rounded down or up: exactly the value that the
// coordinate line's three decimals give back when read, so that a run over
// the printed borders lays the very same grid.
double thousandths_down(double degrees) {
  double t = std::floor(degrees * 1000) / 1000;
  // The product may have rounded up onto the next thousandth.
  return t > degrees ? (std::floor(degrees * 1000) - 1) / 1000 : t;
}

double thousandths_up(double degrees) {
  double t = std::ceil(degrees * 1000) / 1000;
  return t < degrees ? (std::ceil(degrees * 1000) + 1) / 1000 : t;
}

// The north border a track's grid needs at most: a row at the pole still
// lies below it.
constexpr double kPastThePole = 90.001;

std::string plural(std::size_t n) { return n == 1 ? "" : "s"; }

std::string track_line(const RunRequest& request, std::size_t points) {
  return text_format("Track %s: %zu point%s, maps within %g km of it.\n",
                     request.track_path->c_str(), points,
                     points == 1 ? "" : "s", request.track_width_km);
}

}  // namespace

ScalePlan start_plan(const RunRequest& request, const Edition& edition) {
  ScalePlan plan;
  plan.image_size = edition.image_size(request.resolution_multiplier);
  OverlapDividers dividers = overlap_dividers(request.resolution_multiplier);
  plan.lat_overlap_divider = dividers.lat;
  plan.lon_overlap_divider = dividers.lon;
  return plan;
}

void settle_scales(ScalePlan& plan, const RunRequest& request, int requested,
                   const Edition& edition) {
  plan.snapped_scale = snap_scale(requested);
  ActualScale scale = edition.actual_scale(plan.snapped_scale);
  plan.zoom_level = scale.zoom_level;
  plan.actual_scale = scale.actual;
  plan.walk_steps =
      grid_steps(edition, plan.actual_scale, request.resolution_multiplier,
                 plan.lat_overlap_divider, plan.lon_overlap_divider);
}

void settle_tiles(ScalePlan& plan, Console& console, StopSignal& stop) {
  // A long walk looks for a stop between its tiles.
  std::optional<std::vector<GeoPoint>> tiles =
      plan_tiles(plan, kMaxPlannedTiles,
                 [&console, &stop] { end_if_stopped(console, stop); });
  if (!tiles) {
    console.print_error(text_format(
        "tilegrab: more than %zu tiles cover this area at scale %i; choose "
        "a larger scale or a smaller area.\n",
        kMaxPlannedTiles, plan.actual_scale));
    end_run(ExitStatus::kTooManyTiles);
  }
  plan.tiles = std::move(*tiles);
}

EarthChanges lay_on_earth(ScalePlan& plan, const std::string& prefix) {
  std::size_t repeated = 0;
  // A track's tiles are not whole rows: its filter may have kept a tile of
  // a second turn without the one of the first.
  if (!plan.keep_tile) repeated = leave_out_second_turns(plan.tiles);
  TilesOnEarth fit = tiles_on_earth(plan.tiles);
  EarthChanges changes{fit.left_out, fit.moved, repeated};
  std::unordered_set<std::string> names;
  plan.tiles.clear();
  for (const GeoPoint& tile : fit.tiles) {
    if (names.insert(tile_name(prefix, plan.actual_scale, tile.lat, tile.lon))
            .second)
      plan.tiles.push_back(tile);
    else
      ++changes.repeated;
  }
  return changes;
}

std::string earth_changes_line(const EarthChanges& c) {
  std::vector<std::string> parts;
  if (c.left_out > 0)
    parts.push_back(text_format(
        "%zu tile%s left out, centred beyond 90 degrees of latitude",
        c.left_out, plural(c.left_out).c_str()));
  if (c.repeated > 0)
    parts.push_back(text_format(
        "%zu tile%s left out that show%s the ground of earlier ones again "
        "(the area is wider than the earth)",
        c.repeated, plural(c.repeated).c_str(), c.repeated == 1 ? "s" : ""));
  if (c.moved > 0)
    parts.push_back(text_format(
        "%zu tile%s moved into -180..180 degrees of longitude, the same "
        "place%s on earth",
        c.moved, plural(c.moved).c_str(), plural(c.moved).c_str()));
  if (parts.empty()) return "";
  std::string text = "tilegrab: " + parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) text += "; " + parts[i];
  return text + ".\n";
}

std::string shortfall_line(const std::vector<ScaleShortfall>& scales) {
  if (scales.empty()) return "";
  std::string text = "tilegrab:";
  for (std::size_t i = 0; i < scales.size(); ++i) {
    const ScaleShortfall& s = scales[i];
    text +=
        text_format("%s at actual scale %i", i == 0 ? "" : ";", s.actual_scale);
    if (s.north_gap_km > 0)
      text += text_format(" the tiles end %.3g km short of the north border",
                          s.north_gap_km);
    if (s.north_gap_km > 0 && s.outside > 0) text += " and";
    if (s.outside > 0)
      text += text_format(" %zu tile%s show%s only ground outside the area",
                          s.outside, plural(s.outside).c_str(),
                          s.outside == 1 ? "s" : "");
  }
  return text +
         "; --cover fetches tiles that cover all of it and none outside.\n";
}

std::string no_size_line(const Borders& area) {
  bool flat = area.start_lat == area.end_lat;
  bool narrow = area.start_lon == area.end_lon;
  if (!flat && !narrow) return "";
  std::string equal;
  if (flat)
    equal = "the south and north borders are both " +
            fixed_decimals(area.start_lat, 3) + " degrees";
  if (flat && narrow) equal += ", ";
  if (narrow)
    equal += "the west and east borders are both " +
             fixed_decimals(area.start_lon, 3) + " degrees";
  return "tilegrab: the area has no size (" + equal +
         "), so no tile is fetched; give borders that differ.\n";
}

std::vector<int> asked_scales(const RunRequest& request) {
  if (request.requested_scales.empty()) return {request.requested_scale};
  return request.requested_scales;
}

bool same_maps(const ScalePlan& a, const ScalePlan& b) {
  return a.actual_scale == b.actual_scale;
}

std::vector<ScaleRun> plan_area(const RunRequest& request,
                                const Edition& edition,
                                const ReportedArea& area) {
  return plan_scales(request, edition, [&](ScaleRun& scale, int requested) {
    scale.plan.borders = area.borders;
    scale.rectangle = area.borders;
    // An area of no height lays no row, with --cover too.
    if (request.cover && area.borders.start_lat < area.borders.end_lat)
      scale.plan.borders.end_lat = covering_north_border(
          area.borders, scale.plan.walk_steps, edition.tile_height_factor);
    scale.coordinate_line = area.coordinate_line;
    // The announced count is made with the requested scale; everything
    // after it works with the snapped one.
    scale.announced =
        count_tiles(area.borders, grid_steps(edition, requested,
                                             request.resolution_multiplier,
                                             scale.plan.lat_overlap_divider,
                                             scale.plan.lon_overlap_divider));
  });
}

std::vector<ScaleRun> plan_track(const RunRequest& request,
                                 const Edition& edition,
                                 std::span<const GeoPoint> track) {
  return plan_shapes(request, edition, track, {});
}

namespace {

GeoRect hull(const GeoRect& a, const GeoRect& b) {
  return {std::min(a.south, b.south), std::max(a.north, b.north),
          std::min(a.west, b.west), std::max(a.east, b.east)};
}

}  // namespace

std::vector<ScaleRun> plan_shapes(const RunRequest& request,
                                  const Edition& edition,
                                  std::span<const GeoPoint> track,
                                  std::span<const AreaPolygon> area) {
  const double width_km = request.track_width_km;
  const double margin_km = request.polygon_margin_km();
  std::shared_ptr<const Corridor> corridor;
  std::shared_ptr<const AreaIndex> inside;
  std::optional<GeoRect> box;
  if (!track.empty()) {
    corridor = std::make_shared<const Corridor>(track, width_km);
    box = track_box(track, width_km);
  }
  if (!area.empty()) {
    inside = std::make_shared<const AreaIndex>(area, margin_km);
    GeoRect area_rect = area_box(area, margin_km);
    box = box ? hull(*box, area_rect) : area_rect;
  }
  const double factor = edition.tile_height_factor;
  return plan_scales(request, edition, [&](ScaleRun& scale, int) {
    ScalePlan& plan = scale.plan;
    const double base = plan.walk_steps.step_base;
    // Rows beyond the pole would be left out again: the grid stops just
    // past it.
    double north = std::min(
        covering_north(box->north, plan.walk_steps.lat_step, base * factor),
        kPastThePole);
    plan.borders = {thousandths_down(box->south), thousandths_down(box->west),
                    thousandths_up(north), thousandths_up(box->east)};
    plan.keep_tile = [corridor, inside, base, factor](double lat, double lon) {
      GeoRect ground = tile_footprint(base, factor, lat, lon);
      return (corridor && corridor->near(ground)) ||
             (inside && inside->meets(ground));
    };
    scale.coordinate_line = border_line(plan.borders);
    // The announced count is the number of tiles written down: settle_tiles
    // walks the grid once, bounded and looking for a stop.
  });
}

namespace {

std::string polygon_line(const RunRequest& request, const PolygonFile& file) {
  std::size_t count = file.polygons.size();
  std::string reach =
      request.polygon_margin_km() > 0
          ? text_format("maps within %g km of it", request.polygon_margin_km())
          : std::string("maps that meet it");
  return text_format("Polygon %s (%s): %zu polygon%s of %zu points, %s.\n",
                     request.polygon_path->c_str(), file.format, count,
                     count == 1 ? "" : "s", file.corners, reach.c_str());
}

[[noreturn]] void refuse_off_the_earth(Console& console) {
  refuse(console,
         "\n*** The area lies beyond 90 degrees of latitude, where there is "
         "no ground: give latitudes from -90 to 90.\n",
         ExitStatus::kAreaOffTheEarth);
}

std::vector<ScaleRun> plan_scales_of(const RunRequest& request,
                                     const Edition& edition, Files& files,
                                     Console& console, StopSignal& stop) {
  if (!request.track_path && !request.polygon_path)
    return plan_area(request, edition, report_coverage_area(request, console));
  // Both files are read, and may be refused, before a line is printed.
  // The track and the polygons are planned on continuous longitudes: a
  // track or a polygon across 180 degrees goes on beyond it; the tiles are
  // brought back onto the earth afterwards.
  std::vector<GeoPoint> track;
  if (request.track_path)
    track = continuous_longitudes(
        read_track(*request.track_path, files, console, stop));
  PolygonFile area;
  if (request.polygon_path)
    area = read_polygon(*request.polygon_path, files, console, stop);
  if (request.track_path) console.print(track_line(request, track.size()));
  if (request.polygon_path) console.print(polygon_line(request, area));
  console.print(border_header(request.maps_dir));
  lay_on_continuous_longitudes(area.polygons);
  std::vector<ScaleRun> plans =
      plan_shapes(request, edition, track, area.polygons);
  console.print(plans.front().coordinate_line);
  return plans;
}

// An area's tiles held against its rectangle, in the walk's own
// longitudes before they are wrapped onto the earth: with --cover those
// outside are left out; without, what the walk misses is noted.
void hold_to_rectangle(ScaleRun& scale, bool cover, double height_factor,
                       std::vector<ScaleShortfall>& shortfalls) {
  ScalePlan& plan = scale.plan;
  double base = plan.walk_steps.step_base;
  if (cover) {
    leave_out_outside(plan.tiles, *scale.rectangle, base, height_factor);
    return;
  }
  AreaShortfall missed =
      area_shortfall(plan.tiles, *scale.rectangle, base, height_factor);
  if (missed.north_gap_degrees > 0 || missed.outside > 0)
    shortfalls.push_back({plan.actual_scale,
                          missed.north_gap_degrees * kKmPerDegree,
                          missed.outside});
}

}  // namespace

std::vector<ScaleRun> plan_run(const RunRequest& request,
                               const Edition& edition, Files& files,
                               Console& console, StopSignal& stop) {
  std::vector<ScaleRun> plans =
      plan_scales_of(request, edition, files, console, stop);
  EarthChanges run_changes;
  std::vector<ScaleShortfall> shortfalls;
  std::size_t tiles = 0;
  for (ScaleRun& scale : plans) {
    if (lies_beyond_the_poles(scale.plan.borders))
      refuse_off_the_earth(console);
    settle_tiles(scale.plan, console, stop);
    if (scale.rectangle)
      hold_to_rectangle(scale, request.cover, edition.tile_height_factor,
                        shortfalls);
    EarthChanges changes = lay_on_earth(scale.plan, request.tile_prefix);
    run_changes.left_out += changes.left_out;
    run_changes.moved += changes.moved;
    run_changes.repeated += changes.repeated;
    tiles += scale.plan.tiles.size();
    // A track's, a polygon's or a covered area's count is the tiles it
    // fetches.
    if (request.track_path || request.polygon_path || request.cover)
      scale.announced = static_cast<int>(scale.plan.tiles.size());
  }
  if (tiles == 0 && run_changes.left_out > 0) refuse_off_the_earth(console);
  std::string changed = earth_changes_line(run_changes);
  if (!changed.empty()) console.print_error(changed);
  if (plans.front().rectangle) {
    std::string flat = no_size_line(*plans.front().rectangle);
    if (!flat.empty()) console.print_error(flat);
  }
  std::string missed = shortfall_line(shortfalls);
  if (!missed.empty()) console.print_error(missed);
  return plans;
}

}  // namespace tilegrab
