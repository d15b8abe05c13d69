// Progress on standard error: which tile of how many the run is at, its
// name, how many failed so far and the time left at the pace so far.  On
// a terminal one line drawn over itself, cut to the terminal's width;
// elsewhere, when asked for, one plain line per tile.
#pragma once

#include <cstddef>
#include <string>

#include "base/clock.h"
#include "base/console.h"

namespace tilegrab {

enum class ProgressStyle {
  kNone,
  kInPlace,  // one status line on the terminal, drawn over itself
  kLines,    // one line per tile
};

// Whole seconds, as "45s", "3m05s", "2h03m" or "4d02h".
std::string duration_text(double seconds);

class Progress {
 public:
  // `total`: the tiles of the whole run, every scale's.
  Progress(Console& console, Clock& clock, ProgressStyle style,
           std::size_t total);

  // The next tile of the run is taken up; shows it.
  void start_tile(const std::string& name);
  // The next tile of the run is left alone (a resumed run).
  void skip_tile();
  // The tile taken up last has failed.
  void tile_failed();
  // The tile taken up last is done, its pause included.
  void tile_done();

  // Takes the line off the terminal while a program runs that may print
  // there; show() puts it back.
  void hide();
  void show();
  // The run's tiles are done; the line goes.
  void finish();

 private:
  std::string line() const;

  Console& console_;
  Clock& clock_;
  ProgressStyle style_;
  std::size_t total_;
  std::size_t position_ = 0;  // tiles taken up or left alone
  std::size_t done_ = 0;      // tiles taken up and done
  int failed_ = 0;
  std::string name_;        // of the tile taken up last
  double started_ = 0.0;    // when the first tile was taken up
  double last_done_ = 0.0;  // when the last one was done
};

}  // namespace tilegrab
