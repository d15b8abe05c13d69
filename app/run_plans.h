// Planning a run: one plan per scale, each with the values its scale
// report and announcement print and the tiles it fetches, written down
// once in ScalePlan::tiles.  The fetch loop runs the plans one after the
// other; the progress total and --list read the same tiles.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/area_report.h"
#include "base/console.h"
#include "base/files.h"
#include "base/stop_signal.h"
#include "command/settings.h"
#include "editions/edition.h"
#include "geo/corridor.h"
#include "geo/polygon_area.h"
#include "geo/scale_plan.h"

namespace tilegrab {

// One scale of a run: its plan, and what the run prints before its tiles.
struct ScaleRun {
  ScalePlan plan;  // scale values, grid and the tiles fetched (tiles)
  // The open line the scale report continues: the area's coordinate line,
  // printed again before each scale after the first.
  std::string coordinate_line;
  int announced = 0;  // the number the announcement gives
  // An area run's rectangle as asked, which its tiles are held against
  // (--cover, or the note on what they miss); unset for a track or polygon.
  std::optional<Borders> rectangle;
};

// What planning derives before the area is known: the image size and the
// two overlap dividers.
ScalePlan start_plan(const RunRequest& request, const Edition& edition);

// Settles the scales of `requested`: snapped, zoom level and actual scale,
// and the steps of the grid the fetch loop walks.
void settle_scales(ScalePlan& plan, const RunRequest& request, int requested,
                   const Edition& edition);

// Writes down the tiles the walk of `plan` keeps (walk_plan).  More than a
// run could ever fetch ends the run with ExitStatus::kTooManyTiles.
void settle_tiles(ScalePlan& plan, Console& console, StopSignal& stop);

// What laying a plan's tiles on the earth changed.
struct EarthChanges {
  std::size_t left_out = 0;  // centres beyond 90 degrees of latitude
  std::size_t moved = 0;     // longitudes brought into -180..180
  std::size_t repeated = 0;  // the ground of earlier tiles again
};

// Lays the tiles of plan.tiles on the earth: an area's rows wider than
// the earth lose their second turns (leave_out_second_turns), then
// tiles_on_earth, and last each tile whose name (with `prefix`) an earlier
// one has is left out.
EarthChanges lay_on_earth(ScalePlan& plan, const std::string& prefix);

// The one line on standard error that says what lay_on_earth changed in
// a run; empty when nothing.
std::string earth_changes_line(const EarthChanges& changes);

// What one scale's walk misses of an area or fetches beyond it.
struct ScaleShortfall {
  int actual_scale = 0;
  double north_gap_km = 0.0;
  std::size_t outside = 0;
};

// The one line on standard error about the scales whose tiles leave part
// of the area uncovered or show ground wholly outside it, with the advice
// --cover; empty when none does.
std::string shortfall_line(const std::vector<ScaleShortfall>& scales);

// The one line on standard error about an area of no size, naming its
// equal borders; empty when it has a size.
std::string no_size_line(const Borders& area);

// The scales the command line asks for, in its order: those of "--scales",
// or the one of "-sc" (or the default).
std::vector<int> asked_scales(const RunRequest& request);

// True when two settled plans fetch the same files: the same actual scale
// lays the same grid and names the same tiles, and the service delivers
// the same images for it (the direct edition asks for the zoom level, the
// scrape edition for the snapped scale, which is then the actual one).
bool same_maps(const ScalePlan& a, const ScalePlan& b);

// The plans of an area run: every asked scale over the area's borders,
// each once (same_maps), announced with the tile count of the requested
// scale.  With request.cover the north border is raised to cover the area
// (covering_north_border); plan_run then leaves out the tiles outside it
// and announces the tiles written down.
std::vector<ScaleRun> plan_area(const RunRequest& request,
                                const Edition& edition,
                                const ReportedArea& area);

// The plans of a track run: for every asked scale, each once, the grid
// over the track's box, raised in the north so that its rows show the
// whole box and moved outward to the thousandths of a degree that the
// coordinate line prints, and of that grid the tiles whose ground lies
// within request.track_width_km of the track.  The announced count is
// left to plan_run, which writes those tiles down.  `track` is not empty.
std::vector<ScaleRun> plan_track(const RunRequest& request,
                                 const Edition& edition,
                                 std::span<const GeoPoint> track);

// The plans of a run over a track, an area of polygons or both (either
// may be empty, not both): as plan_track, over the box that holds the
// track's box and the area's (area_box with the polygon's margin), the
// tiles near the track or meeting the area grown by
// request.polygon_margin_km().
std::vector<ScaleRun> plan_shapes(const RunRequest& request,
                                  const Edition& edition,
                                  std::span<const GeoPoint> track,
                                  std::span<const AreaPolygon> area);

// The planning of a run, with its output: the area's header and lines up
// to the first coordinate line (area runs: report_coverage_area; track
// runs: the track file read with read_track, one line about it and the
// border-mode header; polygon runs the same with the polygon file read
// with read_polygon, the track's line first when both are given).  Every
// plan's tiles are settled (settle_tiles) before it returns, so that
// nothing is fetched or created for a run that one of its scales refuses;
// a track or polygon run announces the number of tiles written down, so
// its tiles are walked once, bounded and looking for a stop, as every
// plan's are.  Refusals end the run with their statuses.  Returns at least
// one plan.
std::vector<ScaleRun> plan_run(const RunRequest& request,
                               const Edition& edition, Files& files,
                               Console& console, StopSignal& stop);

}  // namespace tilegrab
