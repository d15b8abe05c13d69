#include "geo/coverage_area.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>

#include "geo/coordinates.h"

namespace tilegrab {

namespace {

constexpr double kSizeLimit = 40000.0;                  // km, each way
constexpr double kKmPer180Degrees = 20074.77705643878;  // pi x 6390 km
constexpr double kMaxLonHalfSpan = 360.0;

bool unset(double value) { return value == kUnset; }

// Each border lies the whole given size away from the centre.  The
// arithmetic keeps its order (products before divisions) so that the
// borders come out the same to the last bit on every platform.
Borders centre_borders(double lat, double lon, double east_west_km,
                       double north_south_km) {
  double dlat = north_south_km * 180 / kKmPer180Degrees;
  double dlon = (east_west_km * 180) /
                (std::fabs(std::cos(lat * std::numbers::pi / 180) + 1e-08) *
                 kKmPer180Degrees);
  if (dlon > kMaxLonHalfSpan) dlon = kMaxLonHalfSpan;
  return {lat - dlat, lon - dlon, lat + dlat, lon + dlon};
}

// Converts each value in turn; false at the first one refused.
template <class... Values>
bool convert_minutes(Values&... values) {
  auto convert = [](double& value) {
    std::optional<double> degrees = degrees_from_minutes(value);
    if (degrees) value = *degrees;
    return degrees.has_value();
  };
  return (convert(values) && ...);
}

struct Required {
  double value;
  AreaFault missing;
};

// The fault of the first value still unset, or kNone.
AreaFault first_unset(std::initializer_list<Required> values) {
  for (const Required& r : values)
    if (unset(r.value)) return r.missing;
  return AreaFault::kNone;
}

Area centre_area(const AreaInput& in) {
  Area area;
  if (in.east_west_km > kSizeLimit || in.north_south_km > kSizeLimit)
    area.fault = AreaFault::kTooLarge;
  else
    area.fault = first_unset({{in.centre_lat, AreaFault::kNoCentreLat},
                              {in.centre_lon, AreaFault::kNoCentreLon}});
  if (area.fault != AreaFault::kNone) return area;
  area.centre_lat = in.centre_lat;
  area.centre_lon = in.centre_lon;
  if (in.degrees_minutes &&
      !convert_minutes(area.centre_lat, area.centre_lon)) {
    area.fault = AreaFault::kBadMinutes;
    return area;
  }
  area.borders = centre_borders(area.centre_lat, area.centre_lon,
                                in.east_west_km, in.north_south_km);
  return area;
}

Area border_area(const AreaInput& in) {
  Area area;
  const Borders& b = in.borders;
  area.fault = first_unset({{b.start_lat, AreaFault::kNoStartLat},
                            {b.start_lon, AreaFault::kNoStartLon},
                            {b.end_lat, AreaFault::kNoEndLat},
                            {b.end_lon, AreaFault::kNoEndLon}});
  if (area.fault != AreaFault::kNone) return area;
  area.borders = b;
  Borders& out = area.borders;
  if (in.degrees_minutes &&
      !convert_minutes(out.start_lat, out.start_lon, out.end_lat, out.end_lon))
    area.fault = AreaFault::kBadMinutes;
  return area;
}

}  // namespace

bool is_centre_mode(const AreaInput& input) {
  return !unset(input.east_west_km);
}

Area resolve_area(const AreaInput& input) {
  return is_centre_mode(input) ? centre_area(input) : border_area(input);
}

AreaFault check_border_order(const Borders& borders) {
  if (borders.start_lat > borders.end_lat) return AreaFault::kStartLatAboveEnd;
  if (borders.start_lon > borders.end_lon) return AreaFault::kStartLonAboveEnd;
  return AreaFault::kNone;
}

}  // namespace tilegrab
