#include "geo/coordinates.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "core/run_end.h"

namespace tilegrab {

namespace {

// The whole degrees of a DD.MMmm value, truncated toward zero.  Values that
// fit a 32-bit integer go through one, as the notation was always read;
// larger ones are truncated in double precision, which is the same number
// wherever the integer conversion is defined.
double whole_degrees(double value) {
  constexpr double kIntLow = std::numeric_limits<int>::min();
  constexpr double kIntHigh = std::numeric_limits<int>::max();
  if (value > kIntLow - 1.0 && value < kIntHigh + 1.0)
    return static_cast<int>(value);
  return std::trunc(value);
}

constexpr std::string_view kBadFormat =
    "\n*** Bad coordinates format. Use -f Dd switch for degrease only "
    "format: DD.dddd. \n";

}  // namespace

double min_to_deg(double value, World& world) {
  // nan and inf name no degrees and minutes: refused like minutes above
  // sixty rather than carried on as a coordinate nobody can place.
  if (!std::isfinite(value)) refuse(world, kBadFormat, 7);
  double whole = whole_degrees(value);
  double fraction = value - whole;
  double quotient = fraction / 0.6;
  if (quotient > 1.0) refuse(world, kBadFormat, 7);
  return whole + quotient;
}

}  // namespace tilegrab
