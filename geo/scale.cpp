#include "geo/scale.h"
namespace tilegrab {
int zoom_level(int) { return 1; }  // placeholder until the scale module lands
}
