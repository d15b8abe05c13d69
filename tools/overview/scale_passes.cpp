/*
 * Keeps a short sorted list of distinct scales, finest first, and reads it backwards to number the
 * drawing passes. The legend is built from the same list.
 */
#include "tools/overview/scale_passes.h"

#include <algorithm>

namespace tilegrab {

void ScalePasses::add(int scale) {
  auto at = std::lower_bound(finest_first_.begin(), finest_first_.end(), scale);
  if (at != finest_first_.end() && *at == scale) return;
  if (count() < kMostPasses) {
    finest_first_.insert(at, scale);
    return;
  }
  // With the list full, either the new scale or the coarsest kept one is left out, so this holds
  // on both paths below.
  has_coarser_ = true;
  if (at == finest_first_.end()) return;
  finest_first_.pop_back();
  finest_first_.insert(at, scale);
}

bool ScalePasses::in_pass(int scale, int pass) const {
  if (pass < 0 || pass >= count()) return false;
  // Pass 0 draws the coarsest scale told apart and all coarser ones.
  size_t i = static_cast<size_t>(count() - 1 - pass);
  // With 25000, 50000 and 300000 kept, pass 1 has i = 1 and takes scales from 50000 to below
  // 300000.
  if (scale < finest_first_[i]) return false;
  return pass == 0 || scale < finest_first_[i + 1];
}

std::string scales_legend(const ScalePasses& passes) {
  const std::vector<int>& scales = passes.finest_first();
  if (scales.empty()) return "";
  bool several = scales.size() > 1 || passes.has_coarser();
  std::string text = several ? "scales " : "scale ";
  for (size_t i = 0; i < scales.size(); ++i) {
    if (i > 0) text += ", ";
    text += "1:" + std::to_string(scales[i]);
    if (i == 0 && several) text += " (on top)";
  }
  if (passes.has_coarser()) text += " and coarser";
  return text;
}

}  // namespace tilegrab
