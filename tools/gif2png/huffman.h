// Huffman codes of limited length, as a deflate block header states
// them.
#pragma once

#include <cstdint>

namespace tilegrab {

// Code lengths of a Huffman code for `count` symbols of frequency
// `freqs`, none longer than `limit`.  At least two symbols get a code, so
// that the code is complete, as inflaters require.
void huffman_lengths(const uint32_t* freqs, int count, int limit,
                     uint8_t* lengths);

// The canonical codes for `lengths`, bit-reversed for writing from the
// least significant end.
void canonical_codes(const uint8_t* lengths, int count, uint16_t* codes);

}  // namespace tilegrab
