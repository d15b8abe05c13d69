// Scale snapping, and the zoom level nearest to a scale.
#pragma once

#include <span>

namespace tilegrab {

// The map scales the service offers, ascending.
extern const int kMapScales[30];

// The kMapScales entry nearest to `requested` (2000000000 beyond the
// table).
int snap_scale(int requested);

// The entry of `levels` nearest to snapped / scale_per_level; the first
// entry when none is within 999999 of it.
int nearest_zoom_level(int snapped, std::span<const int> levels,
                       int scale_per_level);

}  // namespace tilegrab
