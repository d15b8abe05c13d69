// The program: the command line, and the two readings of the map index,
// one to find the covered extent and one to draw the tiles.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/overview/frame.h"

namespace tilegrab {

constexpr int kDefaultWidth = 1600;
constexpr int kMinWidth = 16;
constexpr int kMaxWidth = 8192;

struct Options {
  std::string maps_dir;
  std::string output;  // "": overview.png in the maps directory
  int width = kDefaultWidth;
  // The area asked for, drawn over the tiles: borders, a track file.
  std::optional<GeoRect> borders;
  std::string track;    // "": none
  std::string polygon;  // "--polygon": a GeoJSON or KML file to draw; "": none
};

// Reads the arguments after the program name into `options`.  Returns
// -1 when the run goes on, 0 after printing the help (-h, --help) or the
// version (--version) on `out`, or the exit status 2 after telling `err`
// what is wrong with the command line.
int parse_command_line(const std::vector<std::string>& args, Options& options,
                       std::ostream& out, std::ostream& err);

// The whole program.  Writes the picture, prints its one-line summary on
// `out` and each problem on `err`; returns the exit status: 0 when the
// picture was written, 1 when there was nothing to draw or it could not
// be written, 2 for a command-line mistake.
int run(const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err);

}  // namespace tilegrab
