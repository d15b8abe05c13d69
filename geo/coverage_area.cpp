#include "geo/coverage_area.h"

#include <cmath>
#include <string>

#include "core/run_end.h"
#include "core/text_format.h"
#include "geo/coordinates.h"

namespace tilegrab {

namespace {

constexpr double kSizeLimit = 40000.0;                  // km, each way
constexpr double kKmPer180Degrees = 20074.77705643878;  // pi x 6390 km
constexpr double kMaxLonHalfSpan = 360.0;
constexpr double kPi = 3.141592653589793;

bool unset(double value) { return value == kUnset; }

// Each start must not lie above its end; equal values pass.
void check_order(const RunSettings& s, World& world) {
  if (s._slat > s._endlat)
    refuse(world,
           "*** Error  start latitude must be lower then end latitude.\n", 14);
  if (s._slon > s._endlon)
    refuse(world,
           "*** Error  start longitude must be lower then end longitude.\n",
           15);
}

// Each border lies the whole given size away from the centre.  The
// arithmetic keeps its order (products before divisions) so that the
// borders come out to the last bit the same.
void centre_borders(RunSettings& s) {
  double dlat = s._areay * 180 / kKmPer180Degrees;
  s._slat = s._lat - dlat;
  s._endlat = s._lat + dlat;
  double dlon =
      (s._areax * 180) /
      (std::fabs(std::cos(s._lat * kPi / 180) + 1e-08) * kKmPer180Degrees);
  if (dlon > kMaxLonHalfSpan) dlon = kMaxLonHalfSpan;
  s._slon = s._lon - dlon;
  s._endlon = s._lon + dlon;
}

void centre_mode(RunSettings& s, World& world) {
  world.print(text_format(
      "Downloading in directory: %s  maps which cover area: %.0fx%.0fkm. "
      "with Centralpoint:\n",
      s._CONFIG_DIR.c_str(), s._areax, s._areay));
  if (s._areax > kSizeLimit || s._areay > kSizeLimit)
    refuse(world, "\n*** Too large coverege area. \n", 14);
  if (unset(s._lat))
    refuse(world, "\n*** Please add Central point Latitude:  -la D\n", 8);
  if (unset(s._lon))
    refuse(world, "\n*** Please add Central point Longitude:  -lo D\n", 9);
  if (s.inmin) {
    s._lat = min_to_deg(s._lat, world);
    s._lon = min_to_deg(s._lon, world);
  }
  world.print(
      text_format("  Longitude=%.3f, Latitude=%.3f    ", s._lon, s._lat));
  centre_borders(s);
}

void border_mode(RunSettings& s, World& world) {
  world.print(
      text_format("Downloading in directory: %s  maps which cover area between "
                  "borders:\n",
                  s._CONFIG_DIR.c_str()));
  if (unset(s._slat))
    refuse(world, "\n*** Please add Start Latitude:  -start-lat D\n", 10);
  if (unset(s._slon))
    refuse(world, "\n*** Please add Start Longitude:  -start-lon D\n", 11);
  if (unset(s._endlat))
    refuse(world, "\n*** Please add End Latitude:  -end-lat D\n", 12);
  if (unset(s._endlon))
    refuse(world, "\n*** Please add End Longitude:  -end-lon D\n", 13);
  if (s.inmin) {
    s._slat = min_to_deg(s._slat, world);
    s._slon = min_to_deg(s._slon, world);
    s._endlat = min_to_deg(s._endlat, world);
    s._endlon = min_to_deg(s._endlon, world);
  }
  world.print(text_format(
      "  Start Latitude=%.3f,  Start Longitude=%.3f End Latitude=%.3f End "
      "Longitude=%.3f    ",
      s._slat, s._slon, s._endlat, s._endlon));
}

}  // namespace

void resolve_coverage_area(RunSettings& settings, World& world) {
  // Only the east-west size decides: a centre point alone is not enough.
  if (!unset(settings._areax))
    centre_mode(settings, world);
  else
    border_mode(settings, world);
  check_order(settings, world);
}

}  // namespace tilegrab
