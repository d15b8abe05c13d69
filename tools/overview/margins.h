// The picture around the map: white margins that hold all its lettering,
// so that no label covers a tile.  Above and left of the map the grid's
// labels; below it the scale bar and the legend of the scales drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/overview/frame.h"
#include "tools/overview/raster.h"
#include "tools/overview/scale_bar.h"

namespace tilegrab {

constexpr Rgb kMarginColour{255, 255, 255};

// `text` in lines of at most `width` pixels at `scale`, broken at
// blanks; a word wider than that stands on a line of its own.
std::vector<std::string> wrap_text(const std::string& text, int width,
                                   int scale);

class Margins {
 public:
  // Lays out the margins around the map of `frame`, with `legend` below
  // the scale bar, and places the map inside them.
  Margins(Frame& frame, const std::string& legend);

  int picture_width() const { return width_; }
  int picture_height() const { return height_; }
  const std::optional<ScaleBar>& scale_bar() const { return bar_; }

  // The grid's labels, the scale bar and the legend, drawn on `canvas`
  // (the picture) around the map of `frame`, which must be the one laid
  // out.
  void draw(Canvas& canvas, const Frame& frame) const;

 private:
  int scale_ = 1;
  std::optional<ScaleBar> bar_;
  std::vector<std::string> legend_;
  int bar_top_ = 0;  // rows of the picture
  int legend_top_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace tilegrab
