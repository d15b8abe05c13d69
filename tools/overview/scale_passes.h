// The scales of a maps directory's tiles and the order they are drawn
// in: coarsest first, finest last, so that where tiles of several scales
// overlap the finest, most detailed one lies on top.  Within a scale the
// index's order holds: a later line's tile lies over an earlier one's.
#pragma once

#include <string>
#include <vector>

namespace tilegrab {

class ScalePasses {
 public:
  // Scales told apart, the finest ones; the tiles of all coarser scales
  // are drawn together in the first pass, so that a damaged index of
  // countless scales costs no more than this many readings.
  static constexpr int kMostPasses = 8;

  // A tile of `scale` (1:scale) is in the index.
  void add(int scale);

  // The readings of the index that draw the tiles: none before a scale
  // was added.
  int count() const { return static_cast<int>(finest_first_.size()); }

  // Whether the tile of `scale` is drawn in pass `pass`, 0 being the
  // first and coarsest.
  bool in_pass(int scale, int pass) const;

  // The scales told apart, finest first.
  const std::vector<int>& finest_first() const { return finest_first_; }

  // Whether there are scales coarser than all those told apart.
  bool has_coarser() const { return has_coarser_; }

 private:
  std::vector<int> finest_first_;
  bool has_coarser_ = false;
};

// The legend's words for the scales drawn, finest first and named as on
// top when there are several: "scale 1:300000", "scales 1:25000 (on top),
// 1:50000, 1:300000", ending "and coarser" when some are not told apart.
std::string scales_legend(const ScalePasses& passes);

}  // namespace tilegrab
