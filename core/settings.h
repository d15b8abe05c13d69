// Run settings: everything one run of tilegrab knows, under the names the
// rest of the program and its documentation use.
#pragma once

#include <string>

namespace tilegrab {

// A coordinate or area size that no option has set holds this value.
constexpr double kUnset = 999999999.0;

struct RunSettings {
  double _lat = kUnset;
  double _lon = kUnset;
  double _slat = kUnset;
  double _endlat = kUnset;
  double _slon = kUnset;
  double _endlon = kUnset;
  double _areax = kUnset;  // km east-west
  double _areay = kUnset;  // km north-south

  int _scale = 3000000;  // requested scale, later the snapped scale

  double _RES_MULTUPLYER = 1.0;  // the edition sets its start value
  double _h_res = 0.0;
  double _v_res = 0.0;
  double _LAT_OVERLAP_DIVIDER = 0.0;
  double _LON_OVERLAP_DIVIDER = 0.0;

  std::string _CONFIG_DIR = "maps/";  // always ends with "/"
  std::string _KOORD_FILE = "maps.txt";
  std::string _FILEPREFIX = "m";
  std::string talkwget = "-q";
  std::string AddiCommand;  // each parameter followed by one blank

  bool _polite = false;
  bool inmin = true;  // true: DD.MMmm, false: DD.dddd
  bool _wld = false;

  int _failcount = 0;

  std::string signature;  // scrape edition only
};

}  // namespace tilegrab
