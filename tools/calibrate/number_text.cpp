#include "tools/calibrate/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tilegrab {

std::string fixed(double value, int decimals) {
  // to_chars never looks at the locale, and rounds the exact binary value.
  char buffer[400];
  auto [end, code] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::fixed, decimals);
  if (code != std::errc()) return std::isnan(value) ? "nan" : "inf";
  std::string text(buffer, end);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);
  return text;
}

std::string right_aligned(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

DegreesMinutes degrees_minutes(double value, int decimals) {
  // In whole units of the last decimal of a minute, so that no carry
  // is lost: 47.99999999 is 48 degrees 0 minutes, never 47 and 60.
  const int64_t per_minute = static_cast<int64_t>(std::pow(10, decimals));
  const int64_t per_degree = 60 * per_minute;
  const auto units =
      static_cast<int64_t>(std::llround(std::fabs(value) * double(per_degree)));
  DegreesMinutes result;
  result.degrees = units / per_degree;
  const int64_t rest = units % per_degree;
  std::string fraction = std::to_string(rest % per_minute);
  fraction.insert(0, size_t(decimals) - fraction.size(), '0');
  result.minutes = std::to_string(rest / per_minute);
  if (decimals > 0) result.minutes += "." + fraction;
  result.negative = value < 0 && units != 0;
  return result;
}

}  // namespace tilegrab
