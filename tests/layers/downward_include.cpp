// Geography reaching down into the ground layer: compiles.
#include "base/world.h"
#include "geo/tile_grid.h"
