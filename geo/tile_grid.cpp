#include "geo/tile_grid.h"
namespace tilegrab {
double direct_latitude_step(double d, double div) { return (d - d / div) * 1.2; }
double scrape_latitude_step(double d, double div) { double m = d * 1000.0; return (m - m / div) / 780.0; }
}
