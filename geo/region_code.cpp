#include "geo/region_code.h"

namespace tilegrab {

namespace {

constexpr const char* kUsa = "USA0409";
constexpr const char* kEurope = "EUR0809";
constexpr const char* kWorld = "WLD0409";

// The European map set's eastern limit by latitude band; each band runs
// from above `lower` up to and including the next band's lower bound.
struct Band {
  double lower;
  double east_limit;
};
constexpr Band kEuropeBands[] = {
    {54.0, 16.7},  {50.7, 15.2}, {49.0, 17.0}, {46.2, 17.1},
    {43.5, 14.25}, {41.2, 16.8}, {36.2, 18.6},
};

const char* american_side(double lat, double lon) {
  if (lat >= 24.44) return kUsa;
  if (lat >= 17.9 && lon <= -86.25) return kUsa;
  return kWorld;
}

const char* european_side(double lat, double lon) {
  // The African coast south of Spain and Sardinia lies outside the
  // European map set, though inside its lowest band.
  if (lat < 37.4 && lon > -1.3 && lon < 11.6) return kWorld;
  for (const Band& band : kEuropeBands)
    if (lat > band.lower) return lon < band.east_limit ? kEurope : kWorld;
  return kWorld;
}

}  // namespace

const char* region_code(double lat, double lon, bool wld) {
  if (wld) return kWorld;
  if (lon < -30.0) return american_side(lat, lon);
  return european_side(lat, lon);
}

}  // namespace tilegrab
