// What sets the two editions apart.  Each edition defines one Edition
// object; the program binds the edition it was built for through
// this_edition(), and tests can reach both.  Everything here reaches the
// layers below as plain values: the driver asks the edition and hands the
// answers down.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "command/option_row.h"
#include "fetch/image_source.h"
#include "geo/grid_values.h"
#include "geo/pixel_size.h"

namespace tilegrab {

// The scale values of one run after snapping.
struct ActualScale {
  int zoom_level;  // direct edition: one of the agent's zoom levels; else 0
  int actual;      // the scale behind grid steps, tile names, index lines
};

struct Edition {
  std::string_view name;  // "direct" or "scrape"

  // Constants and start values.
  double degrees_per_scale_unit;  // the grid's step base per unit of scale
  double start_resolution_multiplier;
  std::string_view default_signature;  // empty in the direct edition

  // The edition's own rows of the option table; the shared rows are the
  // parser's.
  std::span<const OptionRow> options;

  // Help texts, printed as stored.
  std::string_view usage;
  std::string_view example;
  // What "--version" prints: the version, the edition and its hosts.
  std::string_view version;

  // The image size for a resolution multiplier.
  PixelSize (*image_size)(double resolution_multiplier);
  // Latitude step from the step base and the latitude overlap divider.
  double (*latitude_step)(double step_base, double lat_divider);
  // How tall the ground one image shows is, in step bases: the latitude
  // step before the overlap is taken off.
  double tile_height_factor;
  // Zoom level and actual scale from the snapped scale.
  ActualScale (*actual_scale)(int snapped);
  // The scale report that continues the coordinate line.
  std::string (*scale_report)(int snapped, int actual);

  // Printed when no process could be started for a download command.
  std::string_view cant_execute_wget;

  std::unique_ptr<ImageSource> (*make_image_source)(const SourceContext& ctx);
};

// The grid steps of `edition` at `scale`.
GridSteps grid_steps(const Edition& edition, int scale,
                     double resolution_multiplier, double lat_divider,
                     double lon_divider);

// Defined once per edition.
const Edition& direct_edition();
const Edition& scrape_edition();

// The edition this program was built as; defined by the edition's main.
const Edition& this_edition();

}  // namespace tilegrab
