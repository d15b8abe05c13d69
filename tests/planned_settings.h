// Run settings as the driver leaves them once the area and the scale are
// settled: the edition's start values and derived values, the borders and
// a scale.
#pragma once

#include "core/driver.h"
#include "core/settings.h"
#include "editions/edition.h"

namespace tilegrab::testing {

inline RunSettings planned_settings(const Edition& edition, double slat,
                                    double slon, double endlat, double endlon,
                                    int scale) {
  RunSettings s = start_settings(edition);
  derive_values(s, edition);
  s._slat = slat;
  s._slon = slon;
  s._endlat = endlat;
  s._endlon = endlon;
  s._scale = scale;
  return s;
}

}  // namespace tilegrab::testing
