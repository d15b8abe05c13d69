/*
 * Turns tokens, literals and back-references, into finished deflate blocks. write_blocks cuts them
 * into near-equal blocks and tracks which data bytes each stands for. BlockWriter::write counts a
 * block's symbols, compares its size with fitted codes, with the fixed code and stored, and emits
 * the cheapest through write_tokens or write_stored. All output goes through one BitWriter that
 * may hold a partly filled byte between blocks, so blocks must be written in stream order.
 */
#include "tools/gif2png/block_writer.h"

#include <algorithm>
#include <cstring>

#include "tools/gif2png/huffman.h"

namespace tilegrab {

// A prefix code as bit lengths and code words by symbol. The arrays have room for the fixed
// literal code, so the same type also serves distances and the block header.
struct BlockWriter::Code {
  uint8_t lengths[kFixedLiterals] = {};
  uint16_t codes[kFixedLiterals] = {};
};

namespace {

// One item of a block header's run-length coded code lengths.
struct LengthRun {
  uint8_t symbol;  // a length, kRepeatLength, kShortZeros or kLongZeros
  // How far the run exceeds the fewest its symbol stands for; 0 for a plain length.
  uint8_t extra;
};

// What each run-length code stands for: how many times, at least and at
// most.
constexpr int kFewestRepeats = 3, kMostRepeats = 6;
constexpr int kFewestShortZeros = 3;
constexpr int kFewestLongZeros = 11, kMostLongZeros = 138;

// Takes the longest run it can each time. Eight lengths of 5 become a plain 5, a repeat of 6 and
// another plain 5; 140 zeros become one run of 138 and two plain zeros.
std::vector<LengthRun> run_length_code(const uint8_t* lengths, int count) {
  std::vector<LengthRun> runs;
  for (int i = 0; i < count;) {
    uint8_t len = lengths[i];
    int run = 1;
    while (i + run < count && lengths[i + run] == len) ++run;
    i += run;
    if (len == 0) {
      while (run >= kFewestLongZeros) {
        int n = std::min(run, kMostLongZeros);
        runs.push_back(
            {kLongZeros, static_cast<uint8_t>(n - kFewestLongZeros)});
        run -= n;
      }
      if (run >= kFewestShortZeros) {
        runs.push_back(
            {kShortZeros, static_cast<uint8_t>(run - kFewestShortZeros)});
        run = 0;
      }
    } else {
      runs.push_back({len, 0});
      // A repeat copies the length before it, so the first of a run has to be written plainly.
      --run;
      while (run >= kFewestRepeats) {
        int n = std::min(run, kMostRepeats);
        runs.push_back(
            {kRepeatLength, static_cast<uint8_t>(n - kFewestRepeats)});
        run -= n;
      }
    }
    // At most two are left here, too few for any run code.
    for (; run > 0; --run) runs.push_back({len, 0});
  }
  return runs;
}

// The fixed code's length for a literal/length symbol.
uint8_t fixed_length(int symbol) {
  if (symbol < 144) return 8;
  if (symbol < 256) return 9;
  if (symbol < 280) return 7;
  return 8;
}

}  // namespace

void count_symbols(std::span<const Token> tokens, uint32_t* lit_freqs,
                   uint32_t* dist_freqs) {
  for (Token t : tokens) {
    if (t.distance() == 0) {
      ++lit_freqs[t.value];
    } else {
      ++lit_freqs[kFirstLengthCode + kSymbols.length[t.length()]];
      ++dist_freqs[kSymbols.distance_symbol(t.distance())];
    }
  }
  // Set rather than added to: the marker stands once in each block and needs a code even when
  // there are no tokens.
  lit_freqs[kEndOfBlock] = 1;
}

void BlockWriter::write(std::span<const Token> tokens, size_t data_begin,
                        size_t data_end, bool last) {
  uint32_t lit_freqs[kLiterals] = {};
  uint32_t dist_freqs[kDistanceCodes] = {};
  count_symbols(tokens, lit_freqs, dist_freqs);

  Code lit, dist;
  huffman_lengths(lit_freqs, kLiterals, kMaxCodeBits, lit.lengths);
  huffman_lengths(dist_freqs, kDistanceCodes, kMaxCodeBits, dist.lengths);
  int lit_count = kLiterals;
  // Unused symbols at the end need not be sent. The count stops at its minimum because the header
  // holds it as the excess over that minimum.
  while (lit_count > kFewestLiteralCodes && lit.lengths[lit_count - 1] == 0)
    --lit_count;
  int dist_count = kDistanceCodes;
  while (dist_count > kFewestDistanceCodes && dist.lengths[dist_count - 1] == 0)
    --dist_count;

  // Both sets of lengths are coded as one sequence without a gap, so a run may cross from literals
  // into distances.
  uint8_t all[kLiterals + kDistanceCodes];
  std::memcpy(all, lit.lengths, lit_count);
  std::memcpy(all + lit_count, dist.lengths, dist_count);
  std::vector<LengthRun> runs = run_length_code(all, lit_count + dist_count);
  uint32_t run_freqs[kCodeLengthCodes] = {};
  for (LengthRun r : runs) ++run_freqs[r.symbol];
  Code header;
  huffman_lengths(run_freqs, kCodeLengthCodes, kMaxCodeLengthBits,
                  header.lengths);
  int header_count = kCodeLengthCodes;
  // Trimmed in the order in which the lengths are sent, not in symbol order, so the loop below can
  // stop at header_count.
  while (header_count > kFewestCodeLengthCodes &&
         header.lengths[kCodeLengthOrder[header_count - 1]] == 0)
    --header_count;

  // Both coded forms use the same symbols and so the same extra bits; only the code words differ
  // in length.
  uint64_t extra = 0;
  for (int s = 0; s < kLengthCodes; ++s)
    extra += uint64_t{lit_freqs[kFirstLengthCode + s]} * kLengthExtra[s];
  for (int s = 0; s < kDistanceCodes; ++s)
    extra += uint64_t{dist_freqs[s]} * kDistanceExtra[s];
  uint64_t dynamic_bits = kBlockHeaderBits + kLiteralCountBits +
                          kDistanceCountBits + kCodeLengthCountBits +
                          kCodeLengthBits * uint64_t(header_count) + extra;
  for (LengthRun r : runs)
    dynamic_bits += header.lengths[r.symbol] + kRunExtraBits[r.symbol];
  uint64_t fixed_bits = kBlockHeaderBits + extra;
  for (int s = 0; s < kLiterals; ++s) {
    dynamic_bits += uint64_t{lit_freqs[s]} * lit.lengths[s];
    fixed_bits += uint64_t{lit_freqs[s]} * fixed_length(s);
  }
  for (int s = 0; s < kDistanceCodes; ++s) {
    dynamic_bits += uint64_t{dist_freqs[s]} * dist.lengths[s];
    fixed_bits += uint64_t{dist_freqs[s]} * kFixedDistanceBits;
  }
  // Each stored block: its header, at most a byte with the padding, and
  // its two length fields.
  constexpr size_t kStoredOverhead = 1 + 2 * kStoredLengthBits / 8;
  size_t raw = data_end - data_begin;
  // An upper bound: a multiple of kMostStored counts one block too many, and the last 7 bits allow
  // for a start in mid-byte.
  uint64_t stored_bits =
      (raw + kStoredOverhead * (raw / kMostStored + 1)) * 8 + (8 - 1);

  if (stored_bits < dynamic_bits && stored_bits < fixed_bits) {
    write_stored(data_begin, data_end, last);
    return;
  }
  const uint32_t last_flag = last ? kLastBlockFlag : 0;
  // A tie goes to the fixed code, which needs no code lengths in the header.
  if (fixed_bits <= dynamic_bits) {
    // Overwrites the fitted lengths, so that write_tokens below works the same for either code.
    for (int s = 0; s < kFixedLiterals; ++s) lit.lengths[s] = fixed_length(s);
    for (int s = 0; s < kDistanceCodes; ++s)
      dist.lengths[s] = kFixedDistanceBits;
    // Built over the whole fixed alphabet, even symbols no token uses, because canonical code
    // words depend on all the lengths.
    canonical_codes(lit.lengths, kFixedLiterals, lit.codes);
    canonical_codes(dist.lengths, kDistanceCodes, dist.codes);
    bits_->put(kFixedBlock | last_flag, kBlockHeaderBits);
  } else {
    canonical_codes(lit.lengths, kLiterals, lit.codes);
    canonical_codes(dist.lengths, kDistanceCodes, dist.codes);
    canonical_codes(header.lengths, kCodeLengthCodes, header.codes);
    bits_->put(kDynamicBlock | last_flag, kBlockHeaderBits);
    bits_->put(static_cast<uint32_t>(lit_count - kFewestLiteralCodes),
               kLiteralCountBits);
    bits_->put(static_cast<uint32_t>(dist_count - kFewestDistanceCodes),
               kDistanceCountBits);
    bits_->put(static_cast<uint32_t>(header_count - kFewestCodeLengthCodes),
               kCodeLengthCountBits);
    for (int i = 0; i < header_count; ++i)
      bits_->put(header.lengths[kCodeLengthOrder[i]], kCodeLengthBits);
    for (LengthRun r : runs) {
      bits_->put(header.codes[r.symbol], header.lengths[r.symbol]);
      if (kRunExtraBits[r.symbol]) bits_->put(r.extra, kRunExtraBits[r.symbol]);
    }
  }
  write_tokens(tokens, lit, dist);
}

// Writes a copy as length symbol, extra bits, distance symbol, extra bits, the order a decoder
// expects, and closes the block with its end marker. Each extra value is the offset from the
// symbol's base.
void BlockWriter::write_tokens(std::span<const Token> tokens, const Code& lit,
                               const Code& dist) {
  for (Token t : tokens) {
    uint32_t distance = t.distance();
    if (distance == 0) {
      bits_->put(lit.codes[t.value], lit.lengths[t.value]);
      continue;
    }
    uint32_t length = t.length();
    int ls = kSymbols.length[length];
    bits_->put(lit.codes[kFirstLengthCode + ls],
               lit.lengths[kFirstLengthCode + ls]);
    if (kLengthExtra[ls])
      bits_->put(length - kLengthBase[ls], kLengthExtra[ls]);
    int ds = kSymbols.distance_symbol(distance);
    bits_->put(dist.codes[ds], dist.lengths[ds]);
    if (kDistanceExtra[ds])
      bits_->put(distance - kDistanceBase[ds], kDistanceExtra[ds]);
  }
  bits_->put(lit.codes[kEndOfBlock], lit.lengths[kEndOfBlock]);
}

void BlockWriter::write_stored(size_t begin, size_t end, bool last) {
  // Runs at least once, so an empty range still yields a block that can carry the last flag.
  do {
    size_t n = std::min(kMostStored, end - begin);
    bool final_piece = begin + n == end;
    bits_->put(kStoredBlock | (last && final_piece ? kLastBlockFlag : 0),
               kBlockHeaderBits);
    // The length fields must start on a whole byte. From here on whole bytes are put, so the piece
    // also ends on one.
    bits_->flush();
    bits_->put(static_cast<uint32_t>(n), kStoredLengthBits);
    bits_->put(static_cast<uint32_t>(~n & 0xffff), kStoredLengthBits);
    for (size_t i = 0; i < n; ++i) bits_->put(data_[begin + i], 8);
    begin += n;
  } while (begin < end);
}

void write_blocks(std::span<const Token> tokens, std::span<const uint8_t> data,
                  size_t begin, bool last, BitWriter& bits) {
  BlockWriter blocks(bits, data);
  // Rounds up, and gives one block for no tokens, so that the stream can still be ended.
  const size_t count =
      std::max<size_t>(1, (tokens.size() + kBlockTokens - 1) / kBlockTokens);
  size_t position = begin;
  for (size_t b = 0; b < count; ++b) {
    // Bounds taken from the total leave no gap or overlap and spread the remainder: 32770 tokens
    // in three blocks give 10923, 10923 and 10924.
    auto block = tokens.subspan(
        tokens.size() * b / count,
        tokens.size() * (b + 1) / count - tokens.size() * b / count);
    size_t end = position;
    // A literal stands for one byte and a copy for its length; write needs the range in case it
    // stores the block.
    for (Token t : block) end += t.distance() ? t.length() : 1;
    blocks.write(block, position, end, last && b + 1 == count);
    position = end;
  }
}

}  // namespace tilegrab
