#include "tools/gif2png/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <queue>

#include "tools/gif2png/parallel.h"

namespace gif2png {
namespace {

constexpr size_t kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 16;
// A 3-byte copy from further back costs more than its literals.
constexpr size_t kFarForThree = 4096;
// Tokens in one block; each block gets codes fitted to its own tokens.
constexpr size_t kBlockTokens = 16384;

constexpr uint16_t kLengthBase[29] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                      1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                      4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                        4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block header lists the code length code.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr int kLiterals = 286;
constexpr int kDistances = 30;
constexpr int kEndOfBlock = 256;

// Symbol numbers by length and by distance, as zlib looks them up.
struct SymbolTables {
  uint8_t length[kMaxMatch + 1] = {};
  uint8_t distance[512] = {};  // d - 1 below 256, else 256 + (d - 1) / 128
  SymbolTables() {
    for (int s = 0; s < 29; ++s) {
      int end = s + 1 < 29 ? kLengthBase[s + 1] : kMaxMatch + 1;
      if (s == 27) end = kMaxMatch;  // 258 has its own symbol
      for (int len = kLengthBase[s]; len < end; ++len)
        length[len] = static_cast<uint8_t>(s);
    }
    length[kMaxMatch] = 28;
    for (int s = 0; s < 30; ++s) {
      int end = kDistanceBase[s] + (1 << kDistanceExtra[s]);
      for (int d = kDistanceBase[s]; d < end; ++d) {
        if (d <= 256)
          distance[d - 1] = static_cast<uint8_t>(s);
        else
          distance[256 + ((d - 1) >> 7)] = static_cast<uint8_t>(s);
      }
    }
  }
  int distance_symbol(uint32_t d) const {
    return d <= 256 ? distance[d - 1] : distance[256 + ((d - 1) >> 7)];
  }
};
const SymbolTables kSymbols;

// A literal byte, or a copy of `length` bytes from `distance` back.
struct Token {
  uint32_t value;  // distance << 9 | length, or the literal when distance is 0
  static Token literal(uint8_t byte) { return Token{byte}; }
  static Token copy(uint32_t length, uint32_t distance) {
    return Token{distance << 9 | length};
  }
  uint32_t distance() const { return value >> 9; }
  uint32_t length() const { return value & 0x1ff; }
};

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  void put(uint32_t bits, int count) {
    buffer_ |= static_cast<uint64_t>(bits) << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      uint8_t bytes[4] = {static_cast<uint8_t>(buffer_),
                          static_cast<uint8_t>(buffer_ >> 8),
                          static_cast<uint8_t>(buffer_ >> 16),
                          static_cast<uint8_t>(buffer_ >> 24)};
      out_->insert(out_->end(), bytes, bytes + 4);
      buffer_ >>= 32;
      filled_ -= 32;
    }
  }
  // Pads to a whole byte and writes out what is held.
  void flush() {
    while (filled_ > 0) {
      out_->push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ = std::max(0, filled_ - 8);
    }
    buffer_ = 0;
  }
  size_t bits_written() const { return out_->size() * 8 + filled_; }
  // Puts the first `count` bits of `bytes`, as another writer wrote them.
  void append(std::span<const uint8_t> bytes, size_t count) {
    size_t i = 0;
    for (; count >= 32; count -= 32, i += 4)
      put(uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 |
              uint32_t{bytes[i + 2]} << 16 | uint32_t{bytes[i + 3]} << 24,
          32);
    for (; count >= 8; count -= 8) put(bytes[i++], 8);
    if (count > 0) put(bytes[i] & ((1u << count) - 1), static_cast<int>(count));
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t buffer_ = 0;
  int filled_ = 0;
};

// Code lengths of a Huffman code for `count` symbols of frequency
// `freqs`, none longer than `limit`.  At least two symbols get a code, so
// that the code is complete, as inflaters require.
void huffman_lengths(const uint32_t* freqs, int count, int limit,
                     uint8_t* lengths) {
  std::vector<uint32_t> weights(freqs, freqs + count);
  int used = 0;
  for (uint32_t w : weights) used += w > 0;
  for (int s = 0; used < 2 && s < count; ++s)
    if (weights[s] == 0) {
      weights[s] = 1;
      ++used;
    }
  for (;;) {
    // Nodes 0..count-1 are the symbols; the rest are joined pairs.
    std::vector<int> parent(2 * static_cast<size_t>(count), -1);
    using Entry = std::pair<uint64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (int s = 0; s < count; ++s)
      if (weights[s]) queue.push({weights[s], s});
    int next = count;
    while (queue.size() > 1) {
      Entry a = queue.top();
      queue.pop();
      Entry b = queue.top();
      queue.pop();
      parent[a.second] = next;
      parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    int longest = 0;
    for (int s = 0; s < count; ++s) {
      int depth = 0;
      if (weights[s])
        for (int n = s; parent[n] >= 0; n = parent[n]) ++depth;
      lengths[s] = static_cast<uint8_t>(depth);
      longest = std::max(longest, depth);
    }
    if (longest <= limit) return;
    // Too deep: flatten the frequencies and build again.
    for (uint32_t& w : weights)
      if (w) w = std::max<uint32_t>(1, w / 2);
  }
}

// The canonical codes for `lengths`, bit-reversed for writing from the
// least significant end.
void canonical_codes(const uint8_t* lengths, int count, uint16_t* codes) {
  uint16_t per_length[16] = {};
  for (int s = 0; s < count; ++s) ++per_length[lengths[s]];
  per_length[0] = 0;
  uint16_t next[16] = {};
  uint16_t code = 0;
  for (int len = 1; len < 16; ++len) {
    code = static_cast<uint16_t>((code + per_length[len - 1]) << 1);
    next[len] = code;
  }
  for (int s = 0; s < count; ++s) {
    int len = lengths[s];
    if (!len) {
      codes[s] = 0;
      continue;
    }
    uint16_t c = next[len]++;
    unsigned reversed = 0;
    for (int i = 0; i < len; ++i) reversed |= ((c >> i) & 1u) << (len - 1 - i);
    codes[s] = static_cast<uint16_t>(reversed);
  }
}

// Room for the fixed code's 288 literal/length codes.
constexpr int kCodeRoom = 288;

struct Code {
  uint8_t lengths[kCodeRoom] = {};
  uint16_t codes[kCodeRoom] = {};
};

// One item of a block header's run-length coded code lengths.
struct LengthRun {
  uint8_t symbol;  // 0-15 a length, 16 repeat, 17 and 18 zeros
  uint8_t extra;
};

std::vector<LengthRun> run_length_code(const uint8_t* lengths, int count) {
  std::vector<LengthRun> runs;
  for (int i = 0; i < count;) {
    uint8_t len = lengths[i];
    int run = 1;
    while (i + run < count && lengths[i + run] == len) ++run;
    i += run;
    if (len == 0) {
      while (run >= 11) {
        int n = std::min(run, 138);
        runs.push_back({18, static_cast<uint8_t>(n - 11)});
        run -= n;
      }
      if (run >= 3) {
        runs.push_back({17, static_cast<uint8_t>(run - 3)});
        run = 0;
      }
    } else {
      runs.push_back({len, 0});
      --run;
      while (run >= 3) {
        int n = std::min(run, 6);
        runs.push_back({16, static_cast<uint8_t>(n - 3)});
        run -= n;
      }
    }
    for (; run > 0; --run) runs.push_back({len, 0});
  }
  return runs;
}

// How often each literal/length and each distance symbol stands in
// `tokens`, the end of the block counted once; the arrays start at zero.
void count_symbols(std::span<const Token> tokens, uint32_t* lit_freqs,
                   uint32_t* dist_freqs) {
  for (Token t : tokens) {
    if (t.distance() == 0) {
      ++lit_freqs[t.value];
    } else {
      ++lit_freqs[257 + kSymbols.length[t.length()]];
      ++dist_freqs[kSymbols.distance_symbol(t.distance())];
    }
  }
  lit_freqs[kEndOfBlock] = 1;
}

constexpr int kRunExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 2, 3, 7};

// Writes the tokens of one block with the cheapest of deflate's three
// block types.
class BlockWriter {
 public:
  BlockWriter(BitWriter* bits, std::span<const uint8_t> data)
      : bits_(bits), data_(data) {}

  void write(std::span<const Token> tokens, size_t data_begin, size_t data_end,
             bool last) {
    uint32_t lit_freqs[kLiterals] = {};
    uint32_t dist_freqs[kDistances] = {};
    count_symbols(tokens, lit_freqs, dist_freqs);

    Code lit, dist;
    huffman_lengths(lit_freqs, kLiterals, 15, lit.lengths);
    huffman_lengths(dist_freqs, kDistances, 15, dist.lengths);
    int lit_count = kLiterals;
    while (lit_count > 257 && lit.lengths[lit_count - 1] == 0) --lit_count;
    int dist_count = kDistances;
    while (dist_count > 1 && dist.lengths[dist_count - 1] == 0) --dist_count;

    uint8_t all[kLiterals + kDistances];
    std::memcpy(all, lit.lengths, lit_count);
    std::memcpy(all + lit_count, dist.lengths, dist_count);
    std::vector<LengthRun> runs = run_length_code(all, lit_count + dist_count);
    uint32_t run_freqs[19] = {};
    for (LengthRun r : runs) ++run_freqs[r.symbol];
    Code header;
    huffman_lengths(run_freqs, 19, 7, header.lengths);
    int header_count = 19;
    while (header_count > 4 &&
           header.lengths[kCodeLengthOrder[header_count - 1]] == 0)
      --header_count;

    uint64_t extra = 0;
    for (int s = 0; s < 29; ++s)
      extra += uint64_t{lit_freqs[257 + s]} * kLengthExtra[s];
    for (int s = 0; s < kDistances; ++s)
      extra += uint64_t{dist_freqs[s]} * kDistanceExtra[s];
    uint64_t dynamic_bits = 3 + 5 + 5 + 4 + 3 * uint64_t(header_count) + extra;
    for (LengthRun r : runs)
      dynamic_bits += header.lengths[r.symbol] + kRunExtraBits[r.symbol];
    uint64_t fixed_bits = 3 + extra;
    for (int s = 0; s < kLiterals; ++s) {
      dynamic_bits += uint64_t{lit_freqs[s]} * lit.lengths[s];
      fixed_bits += uint64_t{lit_freqs[s]} * fixed_length(s);
    }
    for (int s = 0; s < kDistances; ++s) {
      dynamic_bits += uint64_t{dist_freqs[s]} * dist.lengths[s];
      fixed_bits += uint64_t{dist_freqs[s]} * 5;
    }
    size_t raw = data_end - data_begin;
    uint64_t stored_bits = (raw + 5 * (raw / 65535 + 1)) * 8 + 7;

    if (stored_bits < dynamic_bits && stored_bits < fixed_bits) {
      write_stored(data_begin, data_end, last);
      return;
    }
    if (fixed_bits <= dynamic_bits) {
      for (int s = 0; s < kCodeRoom; ++s) lit.lengths[s] = fixed_length(s);
      for (int s = 0; s < kDistances; ++s) dist.lengths[s] = 5;
      canonical_codes(lit.lengths, kCodeRoom, lit.codes);
      canonical_codes(dist.lengths, kDistances, dist.codes);
      bits_->put(last ? 3 : 2, 3);
    } else {
      canonical_codes(lit.lengths, kLiterals, lit.codes);
      canonical_codes(dist.lengths, kDistances, dist.codes);
      canonical_codes(header.lengths, 19, header.codes);
      bits_->put(last ? 5 : 4, 3);
      bits_->put(static_cast<uint32_t>(lit_count - 257), 5);
      bits_->put(static_cast<uint32_t>(dist_count - 1), 5);
      bits_->put(static_cast<uint32_t>(header_count - 4), 4);
      for (int i = 0; i < header_count; ++i)
        bits_->put(header.lengths[kCodeLengthOrder[i]], 3);
      for (LengthRun r : runs) {
        bits_->put(header.codes[r.symbol], header.lengths[r.symbol]);
        if (kRunExtraBits[r.symbol])
          bits_->put(r.extra, kRunExtraBits[r.symbol]);
      }
    }
    write_tokens(tokens, lit, dist);
  }

 private:
  static uint8_t fixed_length(int symbol) {
    if (symbol < 144) return 8;
    if (symbol < 256) return 9;
    if (symbol < 280) return 7;
    return 8;
  }

  void write_tokens(std::span<const Token> tokens, const Code& lit,
                    const Code& dist) {
    for (Token t : tokens) {
      uint32_t distance = t.distance();
      if (distance == 0) {
        bits_->put(lit.codes[t.value], lit.lengths[t.value]);
        continue;
      }
      uint32_t length = t.length();
      int ls = kSymbols.length[length];
      bits_->put(lit.codes[257 + ls], lit.lengths[257 + ls]);
      if (kLengthExtra[ls])
        bits_->put(length - kLengthBase[ls], kLengthExtra[ls]);
      int ds = kSymbols.distance_symbol(distance);
      bits_->put(dist.codes[ds], dist.lengths[ds]);
      if (kDistanceExtra[ds])
        bits_->put(distance - kDistanceBase[ds], kDistanceExtra[ds]);
    }
    bits_->put(lit.codes[kEndOfBlock], lit.lengths[kEndOfBlock]);
  }

  void write_stored(size_t begin, size_t end, bool last) {
    do {
      size_t n = std::min<size_t>(65535, end - begin);
      bool final_piece = begin + n == end;
      bits_->put(last && final_piece ? 1 : 0, 3);
      bits_->flush();
      bits_->put(static_cast<uint32_t>(n), 16);
      bits_->put(static_cast<uint32_t>(~n & 0xffff), 16);
      for (size_t i = 0; i < n; ++i) bits_->put(data_[begin + i], 8);
      begin += n;
    } while (begin < end);
  }

  BitWriter* bits_;
  std::span<const uint8_t> data_;
};

struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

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
              size_t hashed, int hash_bits = kHashBits)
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

  // Forgets every place inserted, so that the finder can start again
  // anywhere in the data.
  void reset() {
    std::fill(head_.begin(), head_.end(), -1);
    std::fill(previous_.begin(), previous_.end(), -1);
    std::fill(run_head_.begin(), run_head_.end(), -1);
    std::fill(run_previous_.begin(), run_previous_.end(), -1);
    std::fill(run_length_.begin(), run_length_.end(), 0);
    run_before_ = 0;
    run_ = Run{};
  }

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
  // lists every copy found that was longer than those before it.
  Match find(size_t pos, std::vector<Match>* improvements = nullptr) {
    improvements_ = improvements;
    Match best;
    const size_t limit = std::min<size_t>(kMaxMatch, size_ - pos);
    if (limit < kMinMatch) return best;
    const uint8_t* p = data_ + pos;
    if (p[0] == p[1] && p[1] == p[2] && find_in_run(pos, limit, &best))
      return best;
    for (int i = 0; i < distance_count_; ++i) {
      size_t d = distances_[i];
      if (d > pos) continue;
      consider(pos, pos - d, limit, &best);
      if (best.length == limit) return best;
    }
    int32_t candidate = pos + hashed_ <= size_ ? head_[chain_hash(p)] : -1;
    for (int steps = depth_; steps > 0 && candidate >= 0; --steps) {
      size_t c = static_cast<size_t>(candidate);
      if (c >= pos || pos - c > kWindow) break;
      consider(pos, c, limit, &best);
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
  bool find_in_run(size_t pos, size_t limit, Match* best) {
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
    if (best->length == kMinMatch && best->distance > kFarForThree)
      *best = Match{};
    return true;
  }

  void prepare_run(size_t pos) {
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

  // How many of the (at most `limit`) bytes before `end` are `byte`.
  size_t run_back(size_t end, size_t limit, uint8_t byte) const {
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

  void offer(size_t length, size_t distance, Match* best) {
    if (length < kMinMatch || length <= best->length) return;
    *best =
        Match{static_cast<uint32_t>(length), static_cast<uint32_t>(distance)};
    if (improvements_) improvements_->push_back(*best);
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

  void consider(size_t pos, size_t from, size_t limit, Match* best) {
    const uint8_t* a = data_ + pos;
    const uint8_t* b = data_ + from;
    // A copy longer than the best must match at the best's end.
    if (best->length < limit && a[best->length] != b[best->length]) return;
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

// Collects tokens and writes them out a block at a time.
class TokenStream {
 public:
  TokenStream(std::vector<uint8_t>* out, std::span<const uint8_t> data)
      : bits_(out), blocks_(&bits_, data), data_size_(data.size()) {
    tokens_.reserve(kBlockTokens);
  }
  void literal(uint8_t byte) { add(Token::literal(byte), 1); }
  void copy(Match m) { add(Token::copy(m.length, m.distance), m.length); }
  void finish() {
    blocks_.write(tokens_, block_start_, position_, true);
    bits_.flush();
  }
  size_t bytes_written() const { return bits_.bits_written() / 8; }

 private:
  void add(Token t, size_t length) {
    tokens_.push_back(t);
    position_ += length;
    if (tokens_.size() == kBlockTokens && position_ < data_size_) {
      blocks_.write(tokens_, block_start_, position_, false);
      tokens_.clear();
      block_start_ = position_;
    }
  }

  BitWriter bits_;
  BlockWriter blocks_;
  size_t data_size_;
  std::vector<Token> tokens_;
  size_t block_start_ = 0;
  size_t position_ = 0;
};

// What a parse costs in bits, symbol by symbol, from the codes a block of
// such tokens would get.
struct CostModel {
  float literal[256];
  float length[kMaxMatch + 1];
  float distance[kDistances];

  CostModel() {
    // Before any tokens are seen: copies cheap, literals dear, as on
    // images with flat areas.
    for (float& c : literal) c = 8;
    for (int len = kMinMatch; len <= kMaxMatch; ++len)
      length[len] = 5 + kLengthExtra[kSymbols.length[len]];
    for (int s = 0; s < kDistances; ++s) distance[s] = 5.0f + kDistanceExtra[s];
  }

  void learn(std::span<const Token> tokens) {
    uint32_t lit_freqs[kLiterals] = {};
    uint32_t dist_freqs[kDistances] = {};
    count_symbols(tokens, lit_freqs, dist_freqs);
    uint8_t lit[kLiterals], dist[kDistances];
    huffman_lengths(lit_freqs, kLiterals, 15, lit);
    huffman_lengths(dist_freqs, kDistances, 15, dist);
    // A symbol not seen would get a long code if it were used.
    auto bits = [](uint8_t len) { return len ? float(len) : 14.0f; };
    for (int b = 0; b < 256; ++b) literal[b] = bits(lit[b]);
    for (int len = kMinMatch; len <= kMaxMatch; ++len) {
      int s = kSymbols.length[len];
      length[len] = bits(lit[257 + s]) + kLengthExtra[s];
    }
    for (int s = 0; s < kDistances; ++s)
      distance[s] = bits(dist[s]) + kDistanceExtra[s];
  }

  float copy(uint32_t len, uint32_t d) const {
    return length[len] + distance[kSymbols.distance_symbol(d)];
  }
};

// Hash tables no larger than the data needs: a small input does not pay
// for clearing a large table.
int hash_bits_for(size_t size) {
  return std::clamp(static_cast<int>(std::bit_width(size)), 10, kHashBits);
}

// Greedy matching that defers a copy by one byte when the copy there is
// longer, as zlib does.
bool parse_lazy(std::span<const uint8_t> data, MatchFinder* finder,
                TokenStream* out, size_t give_up_above) {
  size_t pos = 0;
  Match current = finder->find(0);
  while (pos < data.size()) {
    if (give_up_above && out->bytes_written() > give_up_above) return false;
    finder->insert(pos);
    if (current.length < kMinMatch) {
      out->literal(data[pos]);
      current = finder->find(++pos);
      continue;
    }
    if (current.length < kMaxMatch && pos + 1 < data.size()) {
      Match next = finder->find(pos + 1);
      if (next.length > current.length) {
        out->literal(data[pos++]);
        current = next;
        continue;
      }
    }
    out->copy(current);
    for (size_t i = pos + 1; i < pos + current.length; ++i) finder->insert(i);
    pos += current.length;
    current = finder->find(pos);
  }
  return true;
}

// Chooses, over a stretch of the data at a time, the tokens of least cost
// by the model.  Every copy found is tried at its whole length and at
// every length up to kFullLengths.  Inside a run of one byte the copies
// follow from the run (see MatchFinder::find_in_run), so they are worked
// out there rather than searched and stored byte by byte.
class OptimalParser {
 public:
  OptimalParser(std::span<const uint8_t> data, MatchFinder* finder, int passes)
      : data_(data), finder_(finder), passes_(passes) {}

  // The tokens of the bytes from `begin` to `end`, from costs learnt
  // afresh: the first stretch is chosen once more with the costs of its
  // own first choice.
  void run(size_t begin, size_t end, std::vector<Token>* tokens) {
    model_ = CostModel();
    for (size_t start = begin; start < end; start += kStretch) {
      size_t stop = std::min(end, start + kStretch);
      find_copies(start, stop);
      const int passes = passes_ + (start == begin ? 1 : 0);
      for (int pass = 0; pass < passes; ++pass) {
        choose(start, stop);
        collect(start, stop);
        model_.learn(chosen_);
      }
      tokens->insert(tokens->end(), chosen_.begin(), chosen_.end());
    }
  }

 private:
  static constexpr size_t kStretch = size_t{1} << 15;
  static constexpr uint32_t kFullLengths = 8;
  static constexpr int32_t kNotInRun = -1;
  static constexpr float kNever = 1e30f;
  // What a position is (interior_).
  static constexpr uint8_t kNode = 0;       // searched, or a run's node
  static constexpr uint8_t kInsideRun = 1;  // no token starts here

  struct RunCopies {
    size_t begin;          // its first position with a search
    size_t end;            // where the run ends
    bool repeat_possible;  // the byte before its first position is its own
    uint32_t first_source;
    uint32_t source_end;  // sources_[first_source, source_end)
  };

  void find_copies(size_t start, size_t end) {
    const size_t n = end - start;
    // Every entry is written below: no need to clear them first.
    first_.resize(n + 1);
    run_of_.resize(n);
    interior_.resize(n + 1);
    interior_[n] = kNode;
    copies_.clear();
    runs_.clear();
    sources_.clear();
    std::vector<Match> found;
    for (size_t i = 0; i < n;) {
      const size_t pos = start + i;
      const uint8_t* p = data_.data() + pos;
      first_[i] = static_cast<uint32_t>(copies_.size());
      run_of_[i] = kNotInRun;
      interior_[i] = kNode;
      if (pos + kMinMatch <= data_.size() && p[0] == p[1] && p[1] == p[2]) {
        const MatchFinder::Run& run = finder_->run_at(pos);
        RunCopies copies{pos, run.end, pos > 0 && p[-1] == p[0],
                         static_cast<uint32_t>(sources_.size()), 0};
        if (run.ends_inside)
          sources_.insert(sources_.end(), run.sources.begin(),
                          run.sources.end());
        copies.source_end = static_cast<uint32_t>(sources_.size());
        runs_.push_back(copies);
        // The positions with three bytes of the run ahead.  Only the
        // first three, and from there every kMaxMatch-th, are places a
        // token may start (nodes); a copy that would end in between ends
        // at the node before.
        const size_t last = std::min(run.end - 2, end);
        for (; start + i < last; ++i) {
          first_[i] = static_cast<uint32_t>(copies_.size());
          run_of_[i] = static_cast<int32_t>(runs_.size() - 1);
          const size_t into = start + i - pos;
          interior_[i] =
              into > 2 && (into - 2) % kMaxMatch != 0 ? kInsideRun : kNode;
          finder_->insert(start + i);
        }
        continue;
      }
      found.clear();
      finder_->find(pos, &found);
      finder_->insert(pos);
      uint32_t longest = 0;
      for (Match m : found) {
        m.length = std::min<uint32_t>(m.length, static_cast<uint32_t>(n - i));
        if (m.length < kMinMatch || m.length <= longest) continue;
        copies_.push_back(m);
        longest = m.length;
      }
      ++i;
    }
    first_[n] = static_cast<uint32_t>(copies_.size());
  }

  // Tries a copy of `length` from `distance` back at position `i`, cut
  // back to end at a node.
  void try_copy(size_t i, uint32_t length, uint32_t distance, float* best,
                Match* choice) const {
    if (interior_[i + length] == kInsideRun) {
      const size_t from = start_ + i;
      const size_t begin =
          runs_[static_cast<size_t>(run_of_[i + length])].begin;
      const size_t node =
          begin + 2 + (from + length - begin - 2) / kMaxMatch * kMaxMatch;
      if (node < from + kMinMatch) return;
      length = static_cast<uint32_t>(node - from);
    }
    float c = model_.length[length] +
              model_.distance[kSymbols.distance_symbol(distance)] +
              cost_[i + length];
    if (c < *best) {
      *best = c;
      *choice = Match{length, distance};
    }
  }

  // Tries a copy of `length`, and shortened to every length from `from`
  // up to kFullLengths.
  void try_lengths(size_t i, uint32_t from, uint32_t length, uint32_t distance,
                   float* best, Match* choice) const {
    const uint32_t top = std::min(length, kFullLengths);
    for (uint32_t len = from; len <= top; ++len)
      try_copy(i, len, distance, best, choice);
    if (length > top) try_copy(i, length, distance, best, choice);
  }

  void choose(size_t start, size_t end) {
    const size_t n = end - start;
    start_ = start;
    cost_.resize(n + 1);
    step_.resize(n);
    cost_[n] = 0;
    for (size_t i = n; i-- > 0;) {
      if (interior_[i] == kInsideRun) {
        cost_[i] = kNever;
        step_[i] = Match{1, 0};
        continue;
      }
      float best = model_.literal[data_[start + i]] + cost_[i + 1];
      Match choice{1, 0};
      if (run_of_[i] != kNotInRun) {
        const RunCopies& run = runs_[static_cast<size_t>(run_of_[i])];
        const size_t pos = start + i;
        const uint32_t room =
            static_cast<uint32_t>(std::min<size_t>(kMaxMatch, n - i));
        const size_t need = run.end - pos;
        const uint32_t rest =
            static_cast<uint32_t>(std::min<size_t>(need, room));
        if ((pos > run.begin || run.repeat_possible) && rest >= kMinMatch)
          try_copy(i, rest, 1, &best, &choice);
        // The sources are sorted by falling run length, each carrying the
        // best follow of those before it: the last long enough serves.
        const MatchFinder::RunSource* usable = nullptr;
        for (uint32_t k = run.first_source; k < run.source_end; ++k) {
          if (sources_[k].run < std::min<size_t>(need, kMaxMatch)) break;
          usable = &sources_[k];
        }
        if (usable) {
          uint32_t length = static_cast<uint32_t>(
              std::min<size_t>(room, need + usable->follow));
          if (length > rest)
            try_copy(i, length, usable->distance, &best, &choice);
        }
      } else {
        uint32_t from = kMinMatch;
        for (uint32_t k = first_[i]; k < first_[i + 1]; ++k) {
          const Match m = copies_[k];
          try_lengths(i, from, m.length, m.distance, &best, &choice);
          from = std::max(from, std::min(m.length, kFullLengths) + 1);
        }
      }
      cost_[i] = best;
      step_[i] = choice;
    }
  }

  void collect(size_t start, size_t end) {
    chosen_.clear();
    for (size_t i = 0; i < end - start;) {
      Match m = step_[i];
      if (m.distance == 0) {
        chosen_.push_back(Token::literal(data_[start + i]));
        ++i;
      } else {
        chosen_.push_back(Token::copy(m.length, m.distance));
        i += m.length;
      }
    }
  }

  std::span<const uint8_t> data_;
  MatchFinder* finder_;
  int passes_;
  CostModel model_;
  std::vector<uint32_t> first_;  // per byte: its first entry in copies_
  std::vector<Match> copies_;
  std::vector<int32_t> run_of_;  // per byte: its entry in runs_, if any
  // per byte: inside a run, not a node (bytes: std::vector<bool> costs
  // a tenth of the parse in bit fiddling)
  std::vector<uint8_t> interior_;
  size_t start_ = 0;  // of the stretch being chosen
  std::vector<RunCopies> runs_;
  std::vector<MatchFinder::RunSource> sources_;
  std::vector<float> cost_;
  std::vector<Match> step_;
  std::vector<Token> chosen_;
};

// The cost-based parse takes most of -O's time, so the data is cut into
// pieces of whole rows, parsed side by side.  Each piece sees the window
// before it as the whole stream does and learns its costs afresh.  How
// the data is cut depends on its size alone: the stream is the same on
// every machine, whatever the number of processors.
// Pieces of kPieceBytes, but a smaller input is cut into up to kPieces
// pieces of at least kSmallestPiece, so that it too is spread over the
// processors.
constexpr size_t kPieceBytes = size_t{1} << 16;
constexpr size_t kSmallestPiece = size_t{1} << 15;
constexpr size_t kPieces = 16;

struct Segment {
  size_t begin;
  size_t end;
};

std::vector<Segment> segments_of(size_t size, size_t stride) {
  const size_t rows = (size + stride - 1) / stride;
  const size_t wanted =
      std::min(std::max(kPieces, size / kPieceBytes), size / kSmallestPiece);
  const size_t count = std::clamp<size_t>(wanted, 1, std::max<size_t>(rows, 1));
  std::vector<Segment> parts;
  for (size_t k = 0; k < count; ++k) {
    size_t begin = std::min(size, rows * k / count * stride);
    size_t end = std::min(size, rows * (k + 1) / count * stride);
    if (end > begin) parts.push_back(Segment{begin, end});
  }
  // Empty data is one empty piece: the stream still needs its last block.
  if (parts.empty()) parts.push_back(Segment{0, 0});
  return parts;
}

// A piece and its window fill half of a table of the whole stream's
// size; the smaller tables are fewer pages to fault in.
constexpr int kPieceHashBits = 15;

// What one thread keeps from piece to piece: its tables are cleared, not
// made again, for every piece.
class PieceParser {
 public:
  // Four-byte chains: the parse drops far three-byte copies anyway, and
  // those come from the distances where images repeat.
  PieceParser(std::span<const uint8_t> data, size_t stride,
              DeflateEffort effort)
      : finder_(data, stride, effort.chain_depth, 4, kPieceHashBits),
        parser_(data, &finder_, effort.optimal_passes) {}

  // The tokens of `part`, the finder starting out knowing the window
  // before it.
  std::vector<Token> parse(Segment part) {
    finder_.reset();
    for (size_t pos = part.begin > kWindow ? part.begin - kWindow : 0;
         pos < part.begin; ++pos)
      finder_.insert(pos);
    std::vector<Token> tokens;
    parser_.run(part.begin, part.end, &tokens);
    return tokens;
  }

 private:
  MatchFinder finder_;
  OptimalParser parser_;
};

// Writes the tokens of data[begin, ...) as blocks of at most
// kBlockTokens tokens, all of about one size; the last block is the
// stream's last when `last`.
void write_blocks(std::span<const Token> tokens, std::span<const uint8_t> data,
                  size_t begin, bool last, BitWriter* bits) {
  BlockWriter blocks(bits, data);
  const size_t count =
      std::max<size_t>(1, (tokens.size() + kBlockTokens - 1) / kBlockTokens);
  size_t position = begin;
  for (size_t b = 0; b < count; ++b) {
    auto block = tokens.subspan(
        tokens.size() * b / count,
        tokens.size() * (b + 1) / count - tokens.size() * b / count);
    size_t end = position;
    for (Token t : block) end += t.distance() ? t.length() : 1;
    blocks.write(block, position, end, last && b + 1 == count);
    position = end;
  }
}

// A piece's blocks, written by the thread that parsed it, and the
// Adler-32 of its bytes.
struct PieceStream {
  std::vector<uint8_t> bytes;
  size_t bits = 0;
  uLong adler = 0;
  size_t length = 0;  // of its part of the data
};

// The deflate stream of `data` from the cost-based parse, piece by piece
// side by side, and its Adler-32.
std::vector<PieceStream> deflate_optimal(std::span<const uint8_t> data,
                                         size_t stride, DeflateEffort effort) {
  const std::vector<Segment> parts = segments_of(data.size(), stride);
  const size_t workers = std::min(parts.size(), usable_processors());
  std::vector<PieceStream> pieces(parts.size());
  std::vector<std::unique_ptr<PieceParser>> parsers(workers);
  for_each_index(parts.size(), workers, [&](size_t k, size_t worker) {
    if (!parsers[worker])
      parsers[worker] = std::make_unique<PieceParser>(data, stride, effort);
    const std::vector<Token> tokens = parsers[worker]->parse(parts[k]);
    PieceStream& piece = pieces[k];
    BitWriter bits(&piece.bytes);
    write_blocks(tokens, data, parts[k].begin, k + 1 == parts.size(), &bits);
    piece.bits = bits.bits_written();
    bits.flush();
    piece.length = parts[k].end - parts[k].begin;
    piece.adler = adler32_z(adler32(0, nullptr, 0),
                            data.data() + parts[k].begin, piece.length);
  });
  return pieces;
}

}  // namespace

std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, size_t stride,
                                   DeflateEffort effort, size_t give_up_above) {
  std::vector<uint8_t> out = {0x78, 0xda};
  const size_t row = std::max<size_t>(stride, 1);
  uLong adler = adler32(0, nullptr, 0);
  if (effort.optimal_passes > 0) {
    std::vector<PieceStream> pieces = deflate_optimal(data, row, effort);
    size_t bytes = out.size();
    for (const PieceStream& piece : pieces) bytes += piece.bytes.size();
    out.reserve(bytes + 4);
    BitWriter bits(&out);
    for (const PieceStream& piece : pieces) {
      bits.append(piece.bytes, piece.bits);
      adler = adler32_combine(adler, piece.adler,
                              static_cast<z_off_t>(piece.length));
    }
    bits.flush();
  } else {
    TokenStream stream(&out, data);
    MatchFinder finder(data, row, effort.chain_depth, 3,
                       hash_bits_for(data.size()));
    if (!parse_lazy(data, &finder, &stream, give_up_above)) return {};
    stream.finish();
    adler = adler32_z(adler, data.data(), data.size());
  }
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(adler >> shift));
  if (give_up_above && out.size() > give_up_above) return {};
  return out;
}

}  // namespace gif2png
