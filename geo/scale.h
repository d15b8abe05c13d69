// Scale snapping and the map agent's zoom levels.
#pragma once

namespace tilegrab {

constexpr int _AGENTFACT = 3950;

// The allowed map scales, ascending, ended by 0.
extern const int _scales[31];
// The map agent's zoom levels, ascending.
extern const int _AGENTALTS[11];

// The _scales entry nearest to `requested` (2000000000 beyond the table).
int get_scales(int requested);

// The zoom level nearest to snapped / _AGENTFACT.
int zoom_level(int snapped);

}  // namespace tilegrab
