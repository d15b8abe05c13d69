// tilegrab-calibrate: calibration files for the tiles of a maps
// directory, for the viewers that do not read maps.txt.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tilegrab {

// The formats, as bits of Options::formats.
enum Format : unsigned {
  kMap = 1u << 0,      // NAME.map
  kWorld = 1u << 1,    // NAME.pgw and NAME.prj
  kKml = 1u << 2,      // maps.kml
  kKmz = 1u << 3,      // maps.kmz, or maps-1.kmz ...
  kGeojson = 1u << 4,  // maps.geojson
};

struct Options {
  std::string maps_dir;
  std::string output_dir;  // "": the maps directory
  unsigned formats = kMap | kWorld | kKml;
};

// Reads the arguments after the program name into `options`.  Returns
// -1 when the run goes on, else the status to end with after a word
// option (0) or a command-line mistake told to `err` (2).
int parse_command_line(const std::vector<std::string>& args, Options& options,
                       std::ostream& out, std::ostream& err);

// The whole program: writes the files, prints its one-line summary on
// `out` and each problem on `err`; returns 0 when every tile was
// calibrated and every file written, 1 when something was skipped or
// could not be written, 2 for a command-line mistake.
int run(const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err);

}  // namespace tilegrab
