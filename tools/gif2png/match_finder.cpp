#include "tools/gif2png/match_finder.h"

namespace tilegrab {

MatchFinder::MatchFinder(std::span<const uint8_t> data, size_t stride,
                         int depth, size_t hashed, int hash_bits)
    : data_(data.data()),
      size_(data.size()),
      depth_(depth),
      hashed_(hashed),
      hash_bits_(hash_bits),
      // A window larger than the data would never fill.
      slots_(std::min(kWindow, std::bit_ceil(std::max<size_t>(size_, 1)))),
      head_(size_t{1} << hash_bits, -1),
      previous_(slots_, -1),
      run_head_(size_t{1} << hash_bits, -1),
      run_previous_(slots_, -1),
      run_length_(slots_, 0) {
  const size_t wanted[] = {1,          stride,     stride - 1, stride + 1,
                           2 * stride, stride - 2, stride + 2};
  for (size_t d : wanted)
    if (d >= 1 && d <= kWindow &&
        std::find(distances_.begin(), distances_.begin() + distance_count_,
                  d) == distances_.begin() + distance_count_)
      distances_[distance_count_++] = d;
}

// Only the heads: an entry of the window tables is read only for a place
// a head or a link led to, which was inserted since, and that insert
// wrote it.  (A place whose entry a later one took over is more than a
// window back, and the chain stops there first.)
void MatchFinder::reset() {
  std::fill(head_.begin(), head_.end(), -1);
  std::fill(run_head_.begin(), run_head_.end(), -1);
  run_before_ = 0;
  run_ = Run{};
}

bool MatchFinder::find_in_run(size_t pos, size_t limit, Match& best) {
  if (pos < run_.begin || pos >= run_.end) prepare_run(pos);
  const size_t rest = run_.end - pos;
  if (rest >= limit || !run_.ends_inside) return false;
  if (pos > 0 && data_[pos - 1] == data_[pos]) offer(rest, 1, best);
  // The sources are sorted by falling run length, each holding the
  // longest follow of those before it; the ones long enough for `rest`
  // are a prefix that grows as the run goes on.
  while (run_.usable < run_.sources.size() &&
         run_.sources[run_.usable].run >= rest)
    ++run_.usable;
  if (run_.usable > 0) {
    const RunSource& s = run_.sources[run_.usable - 1];
    offer(std::min(limit, rest + s.follow), s.distance, best);
  }
  if (best.length == kMinMatch && best.distance > kFarForThree) best = Match{};
  return true;
}

void MatchFinder::prepare_run(size_t pos) {
  const uint8_t byte = data_[pos];
  size_t end = pos;
  while (end < size_ && data_[end] == byte) ++end;
  run_.begin = pos;
  run_.end = end;
  run_.sources.clear();
  run_.usable = 0;
  run_.ends_inside = end + kMinMatch <= size_;
  if (!run_.ends_inside) return;
  const size_t follow_limit = std::min<size_t>(kMaxMatch, size_ - end);
  auto add = [&](size_t source_end, size_t run) {
    run_.sources.push_back(RunSource{
        static_cast<uint32_t>(end - source_end), static_cast<uint16_t>(run),
        static_cast<uint16_t>(
            common_length(data_ + end, data_ + source_end, follow_limit))});
  };
  // Where images repeat: measure the run there.  (One byte back is
  // this run itself.)
  for (int i = 0; i < distance_count_; ++i) {
    size_t d = distances_[i];
    if (d == 1) continue;
    if (d >= end || d < end - pos) continue;
    size_t source_end = end - d;
    // No position of this run needs more than `needed` of it.
    const size_t needed = std::min<size_t>(kMaxMatch, end - pos);
    size_t run = run_back(source_end, std::min(needed, source_end), byte);
    if (run > 0) add(source_end, run);
  }
  int32_t candidate = run_head_[hash4(data_ + end - 1)];
  for (int steps = depth_; steps > 0 && candidate >= 0; --steps) {
    size_t c = static_cast<size_t>(candidate);
    if (c >= pos || end - c > kWindow) break;
    if (data_[c - 1] == byte) add(c, run_length_[c & (slots_ - 1)]);
    int32_t next = run_previous_[c & (slots_ - 1)];
    if (next >= candidate) break;  // overwritten: older than the window
    candidate = next;
  }
  // Longest runs first; among equal runs the longest follow, then the
  // nearest.  Each then carries the best follow of those before it.
  std::sort(run_.sources.begin(), run_.sources.end(),
            [](const RunSource& a, const RunSource& b) {
              if (a.run != b.run) return a.run > b.run;
              if (a.follow != b.follow) return a.follow > b.follow;
              return a.distance < b.distance;
            });
  for (size_t i = 1; i < run_.sources.size(); ++i) {
    const RunSource& before = run_.sources[i - 1];
    RunSource& s = run_.sources[i];
    if (before.follow >= s.follow) {
      s.follow = before.follow;
      s.distance = before.distance;
    }
  }
}

size_t MatchFinder::run_back(size_t end, size_t limit, uint8_t byte) const {
  size_t run = 0;
  const uint64_t all = 0x0101010101010101u * byte;
  while (run + 8 <= limit) {
    uint64_t v;
    std::memcpy(&v, data_ + end - run - 8, 8);
    if (v != all) break;
    run += 8;
  }
  while (run < limit && data_[end - 1 - run] == byte) ++run;
  return run;
}

}  // namespace tilegrab
