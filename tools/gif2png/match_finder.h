// Finding earlier copies of the bytes at a position, for the parsers.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "tools/gif2png/deflate_format.h"

namespace tilegrab {

// The most hash bits a chain table has.
constexpr int kHashBits = 16;
// A 3-byte copy from further back costs more than its literals.
constexpr size_t kFarForThree = 4096;

// Finds earlier copies of the bytes at a position: at the distances where
// images repeat, then along a hash chain of earlier places that begin
// with the same three bytes.  Places inside a run of one byte are left
// out of the chains and handled on their own (see find_in_run).
//
// Every position must be inserted, in order, once the search for it is
// done.
class MatchFinder {
 public:
  // The hash chains link places that begin with the same `hashed` (3 or
  // 4) bytes; the heads of the chains are tables of 2^hash_bits entries.
  MatchFinder(std::span<const uint8_t> data, size_t stride, int depth,
              size_t hashed, int hash_bits = kHashBits);

  // Forgets every place inserted, so that the finder can start again
  // anywhere in the data.
  void reset();

  void insert(size_t pos) {
    const uint8_t* p = data_ + pos;
    // The length of the run of one byte that ends just before `pos`.
    if (pos >= 2 && p[-1] == p[-2])
      ++run_before_;
    else
      run_before_ = 1;
    if (pos + kMinMatch > size_) return;
    if (run_before_ >= kMinMatch && p[0] != p[-1]) {
      uint32_t h = hash4(p - 1);
      run_previous_[pos & (slots_ - 1)] = run_head_[h];
      run_head_[h] = static_cast<int32_t>(pos);
      run_length_[pos & (slots_ - 1)] =
          static_cast<uint16_t>(std::min<size_t>(run_before_, kMaxMatch));
    }
    if (pos > 0 && p[-1] == p[0] && p[1] == p[0] && p[2] == p[0]) return;
    if (pos + hashed_ > size_) return;
    uint32_t h = chain_hash(p);
    previous_[pos & (slots_ - 1)] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
  }

  // The longest copy for the bytes at `pos`.  With `improvements`, also
  // lists every copy found that was longer than those before it.  A
  // pointer, not a reference: the lazy parser asks for the best copy
  // alone and passes none.
  Match find(size_t pos, std::vector<Match>* improvements = nullptr) {
    improvements_ = improvements;
    Match best;
    const size_t limit = std::min<size_t>(kMaxMatch, size_ - pos);
    if (limit < kMinMatch) return best;
    const uint8_t* p = data_ + pos;
    if (p[0] == p[1] && p[1] == p[2] && find_in_run(pos, limit, best))
      return best;
    for (int i = 0; i < distance_count_; ++i) {
      size_t d = distances_[i];
      if (d > pos) continue;
      consider(pos, pos - d, limit, best);
      if (best.length == limit) return best;
    }
    int32_t candidate = pos + hashed_ <= size_ ? head_[chain_hash(p)] : -1;
    for (int steps = depth_; steps > 0 && candidate >= 0; --steps) {
      size_t c = static_cast<size_t>(candidate);
      if (c >= pos || pos - c > kWindow) break;
      consider(pos, c, limit, best);
      if (best.length == limit) break;
      int32_t next = previous_[c & (slots_ - 1)];
      if (next >= candidate) break;  // overwritten: older than the window
      candidate = next;
    }
    if (best.length == kMinMatch && best.distance > kFarForThree)
      best = Match{};
    return best;
  }

  // An earlier run of the byte of the current run: `run` bytes long (at
  // most kMaxMatch), ending `distance` bytes before the current run ends
  // and followed by `follow` of the bytes that follow the current run.
  struct RunSource {
    uint32_t distance;
    uint16_t run;
    uint16_t follow;
  };
  struct Run {
    size_t begin = 1;  // none yet
    size_t end = 0;
    bool ends_inside = false;  // followed by at least three bytes
    std::vector<RunSource> sources;
    size_t usable = 0;  // sources long enough for the position last seen
  };

  // The run of one byte that `pos` is in, at least three bytes from its
  // end, with the earlier runs a copy of its bytes could come from.
  const Run& run_at(size_t pos) {
    if (pos < run_.begin || pos >= run_.end) prepare_run(pos);
    return run_;
  }

 private:
  // At a position inside a run of one byte, `rest` bytes before its end,
  // a copy longer than `rest` can only come from an earlier run of that
  // byte, at least `rest` long, that is followed by the same bytes.  The
  // runs that qualify are gathered once for the whole run; a position
  // then only picks those long enough.  Returns false when the position
  // needs the ordinary search.
  bool find_in_run(size_t pos, size_t limit, Match& best);
  void prepare_run(size_t pos);
  // How many of the (at most `limit`) bytes before `end` are `byte`.
  size_t run_back(size_t end, size_t limit, uint8_t byte) const;

  void offer(size_t length, size_t distance, Match& best) {
    if (length < kMinMatch || length <= best.length) return;
    best =
        Match{static_cast<uint32_t>(length), static_cast<uint32_t>(distance)};
    if (improvements_) improvements_->push_back(best);
  }

  uint32_t hash4(const uint8_t* p) const {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - hash_bits_);
  }

  uint32_t hash(const uint8_t* p) const {
    uint32_t v = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    return (v * 2654435761u) >> (32 - hash_bits_);
  }

  uint32_t chain_hash(const uint8_t* p) const {
    return hashed_ == 4 ? hash4(p) : hash(p);
  }

  void consider(size_t pos, size_t from, size_t limit, Match& best) {
    const uint8_t* a = data_ + pos;
    const uint8_t* b = data_ + from;
    // A copy longer than the best must match at the best's end.
    if (best.length < limit && a[best.length] != b[best.length]) return;
    offer(common_length(a, b, limit), pos - from, best);
  }

  static size_t common_length(const uint8_t* a, const uint8_t* b,
                              size_t limit) {
    size_t len = 0;
    if constexpr (std::endian::native == std::endian::little) {
      while (len + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y)
          return len + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
        len += 8;
      }
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
  }

  const uint8_t* data_;
  size_t size_;
  int depth_;
  size_t hashed_;
  int hash_bits_;
  std::vector<Match>* improvements_ = nullptr;
  std::array<size_t, 8> distances_ = {};
  int distance_count_ = 0;
  size_t slots_;  // places in the window tables: a power of two
  std::vector<int32_t> head_;
  std::vector<int32_t> previous_;
  // Places where a run of one byte, three or more long, ends, by the
  // run's byte and the three after it, with the run's length.
  std::vector<int32_t> run_head_;
  std::vector<int32_t> run_previous_;
  std::vector<uint16_t> run_length_;
  size_t run_before_ = 0;
  Run run_;
};

}  // namespace tilegrab
