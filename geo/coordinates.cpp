#include "geo/coordinates.h"

#include <cmath>
#include <limits>

namespace tilegrab {

namespace {

// The whole degrees of a DD.MMmm value, truncated toward zero.  Values that
// fit a 32-bit integer go through one; larger ones are truncated in double
// precision, which gives the same number wherever the integer conversion
// is defined and needs no undefined conversion where it is not.
double whole_degrees(double value) {
  constexpr double kIntLow = std::numeric_limits<int>::min();
  constexpr double kIntHigh = std::numeric_limits<int>::max();
  if (value > kIntLow - 1.0 && value < kIntHigh + 1.0)
    return static_cast<int>(value);
  return std::trunc(value);
}

}  // namespace

std::optional<double> degrees_from_minutes(double value) {
  // nan and inf name no degrees and minutes: refused like minutes above
  // sixty rather than carried on as a coordinate nobody can place.
  if (!std::isfinite(value)) return std::nullopt;
  double whole = whole_degrees(value);
  double fraction = value - whole;
  double quotient = fraction / 0.6;
  if (quotient > 1.0) return std::nullopt;
  return whole + quotient;
}

}  // namespace tilegrab
