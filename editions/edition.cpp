/*
 * Builds the grid steps from the edition's own constants; longitude stays a divider because its
 * step also depends on the latitude.
 */
#include "editions/edition.h"

#include "geo/tile_grid.h"

namespace tilegrab {

GridSteps grid_steps(const Edition& edition, int scale,
                     double resolution_multiplier, double lat_divider,
                     double lon_divider) {
  double base =
      step_base(scale, edition.degrees_per_scale_unit, resolution_multiplier);
  return {base, edition.latitude_step(base, lat_divider), lon_divider};
}

}  // namespace tilegrab
