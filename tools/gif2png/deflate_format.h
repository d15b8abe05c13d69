// The deflate format's fixed numbers (RFC 1951) and the encoder's token:
// what the block coder, the match finder and the parsers share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tilegrab {

// How far back a copy may reach, and how long it may be.
constexpr size_t kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;

// The literal/length alphabet: 256 literals, the end of a block, then
// one code for each of the 29 ranges of copy lengths.
constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthCode = 257;
constexpr int kLengthCodes = 29;
constexpr int kLiterals = kFirstLengthCode + kLengthCodes;  // 286
// The fixed code also numbers two literal/length codes that never occur.
constexpr int kFixedLiterals = 288;
// The distance alphabet: one code for each of the 30 ranges of distances.
constexpr int kDistanceCodes = 30;
// The code lengths in a block header are themselves coded: 16 lengths,
// one code to repeat the last length and two for runs of zeros.
constexpr int kCodeLengthCodes = 19;
constexpr int kRepeatLength = 16;
constexpr int kShortZeros = 17;
constexpr int kLongZeros = 18;

// The longest code each alphabet allows.
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;

// A block header's fields, in bits: the last-block flag and the block
// type; for a dynamic block the counts of literal/length codes (less
// 257), of distance codes (less 1) and of code length codes (less 4),
// then each code length code's length.
constexpr int kBlockHeaderBits = 3;
constexpr int kLiteralCountBits = 5;
constexpr int kDistanceCountBits = 5;
constexpr int kCodeLengthCountBits = 4;
constexpr int kCodeLengthBits = 3;
constexpr int kFewestLiteralCodes = kFirstLengthCode;
constexpr int kFewestDistanceCodes = 1;
constexpr int kFewestCodeLengthCodes = 4;
// The block types as the header's three bits give them, the last-block
// flag lowest.
constexpr uint32_t kStoredBlock = 0;
constexpr uint32_t kFixedBlock = 2;
constexpr uint32_t kDynamicBlock = 4;
constexpr uint32_t kLastBlockFlag = 1;
// A stored block's length fields (16 bits and their complement), and the
// most bytes it holds.
constexpr int kStoredLengthBits = 16;
constexpr size_t kMostStored = 65535;
// Every code of the fixed distance code is this long.
constexpr int kFixedDistanceBits = 5;

constexpr uint16_t kLengthBase[kLengthCodes] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                                1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                                4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[kDistanceCodes] = {
    1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[kDistanceCodes] = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block header lists the code length codes.
constexpr uint8_t kCodeLengthOrder[kCodeLengthCodes] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// The extra bits after each code length code: the repeat count of 16,
// 17 and 18.
constexpr int kRunExtraBits[kCodeLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 2, 3, 7};

// Symbol numbers by length and by distance, as zlib looks them up.
struct SymbolTables {
  uint8_t length[kMaxMatch + 1] = {};
  uint8_t distance[512] = {};  // d - 1 below 256, else 256 + (d - 1) / 128
  constexpr SymbolTables() {
    for (int s = 0; s < kLengthCodes; ++s) {
      int end = s + 1 < kLengthCodes ? kLengthBase[s + 1] : kMaxMatch + 1;
      if (s == kLengthCodes - 2) end = kMaxMatch;  // 258 has its own symbol
      for (int len = kLengthBase[s]; len < end; ++len)
        length[len] = static_cast<uint8_t>(s);
    }
    length[kMaxMatch] = kLengthCodes - 1;
    for (int s = 0; s < kDistanceCodes; ++s) {
      int end = kDistanceBase[s] + (1 << kDistanceExtra[s]);
      for (int d = kDistanceBase[s]; d < end; ++d) {
        if (d <= 256)
          distance[d - 1] = static_cast<uint8_t>(s);
        else
          distance[256 + ((d - 1) >> 7)] = static_cast<uint8_t>(s);
      }
    }
  }
  constexpr int distance_symbol(uint32_t d) const {
    return d <= 256 ? distance[d - 1] : distance[256 + ((d - 1) >> 7)];
  }
};
inline constexpr SymbolTables kSymbols;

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

// A copy found, or none (length 0).
struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

}  // namespace tilegrab
