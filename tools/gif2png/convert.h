// The converter: one GIF file to a PNG file beside it, and the program's
// command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/gif2png/png_writer.h"

namespace tilegrab {

struct Options {
  Effort effort = Effort::kNormal;  // -O: Effort::kBest
  bool delete_gif = false;          // -d
};

// The PNG's path for a GIF's path: a final ".gif", in any case, becomes
// ".png"; any other name gets ".png" appended.
std::string png_path_for(const std::string& gif_path);

// Converts `gif_path` to the PNG at png_path_for(gif_path), replacing any
// file of that name, and with -d then deletes the GIF.  A temporary file
// of that PNG left behind by an earlier run is removed first.  The GIF is never
// deleted unless its PNG was written.  On failure, returns false and sets
// `error` to one line that names the file.
bool convert_file(const std::string& gif_path, const Options& options,
                  std::string& error);

// The whole program: `args` are the arguments after the program name.
// Converts every file named, reports each failure as one line on `err`,
// and returns the exit status: 0 when every PNG was written, 1 when any
// file failed, 2 for a command-line mistake.  --help and --version print
// to `out`.
int run(const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err);

}  // namespace tilegrab
