/*
 * Makes Huffman codes in two steps: huffman_lengths turns frequencies into code lengths by
 * building a tree, and canonical_codes turns such lengths into the bits to write. The lengths
 * array is all that passes between them.
 */
#include "tools/gif2png/huffman.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "tools/gif2png/deflate_format.h"

namespace tilegrab {

void huffman_lengths(const uint32_t* freqs, int count, int limit,
                     uint8_t* lengths) {
  std::vector<uint32_t> weights(freqs, freqs + count);
  int used = 0;
  for (uint32_t w : weights) used += w > 0;
  // Pads with the lowest unused symbols: frequencies 0, 0, 5 become 1, 0, 5.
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
    // Weights 1, 1, 2, 4, 8 give depth 4; under a limit of 3 they are halved to 1, 1, 1, 2, 4,
    // which gives 3. The floor of 1 keeps every used symbol in the tree. The loop can end only if
    // 2^limit is at least the number of used symbols.
    if (longest <= limit) return;
    // Too deep: flatten the frequencies and build again.
    for (uint32_t& w : weights)
      if (w) w = std::max<uint32_t>(1, w / 2);
  }
}

void canonical_codes(const uint8_t* lengths, int count, uint16_t* codes) {
  // Lengths 0 (no code) to the longest any alphabet allows.
  uint16_t per_length[kMaxCodeBits + 1] = {};
  for (int s = 0; s < count; ++s) ++per_length[lengths[s]];
  per_length[0] = 0;
  uint16_t next[kMaxCodeBits + 1] = {};
  uint16_t code = 0;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    // Lengths 2, 1, 3, 3 start length 1 at 0, length 2 at 10 and length 3 at 110 in binary.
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
    // Deflate sends a code's top bit first, so 110 is stored as 011.
    for (int i = 0; i < len; ++i) reversed |= ((c >> i) & 1u) << (len - 1 - i);
    codes[s] = static_cast<uint16_t>(reversed);
  }
}

}  // namespace tilegrab
