// Deflate's block coding: tokens to blocks, each written with codes
// fitted to its own tokens, or stored, or with the fixed code, whichever
// is shortest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/gif2png/bit_writer.h"
#include "tools/gif2png/deflate_format.h"

namespace tilegrab {

// Tokens in one block; each block gets codes fitted to its own tokens.
constexpr size_t kBlockTokens = 16384;

// How often each literal/length and each distance symbol stands in
// `tokens`, the end of the block counted once; the arrays (kLiterals and
// kDistanceCodes long) start at zero.
void count_symbols(std::span<const Token> tokens, uint32_t* lit_freqs,
                   uint32_t* dist_freqs);

// Writes the tokens of one block with the cheapest of deflate's three
// block types.
class BlockWriter {
 public:
  BlockWriter(BitWriter& bits, std::span<const uint8_t> data)
      : bits_(&bits), data_(data) {}

  // The tokens stand for data[data_begin, data_end); `last` marks the
  // stream's last block.
  void write(std::span<const Token> tokens, size_t data_begin, size_t data_end,
             bool last);

 private:
  struct Code;
  void write_tokens(std::span<const Token> tokens, const Code& lit,
                    const Code& dist);
  void write_stored(size_t begin, size_t end, bool last);

  BitWriter* bits_;
  std::span<const uint8_t> data_;
};

// Writes the tokens of data[begin, ...) as blocks of at most
// kBlockTokens tokens, all of about one size; the last block is the
// stream's last when `last`.
void write_blocks(std::span<const Token> tokens, std::span<const uint8_t> data,
                  size_t begin, bool last, BitWriter& bits);

// Collects the tokens of data[begin, end) and writes them out a block of
// kBlockTokens at a time.
class TokenStream {
 public:
  TokenStream(BitWriter& bits, std::span<const uint8_t> data, size_t begin,
              size_t end)
      : blocks_(bits, data), end_(end), block_start_(begin), position_(begin) {
    tokens_.reserve(kBlockTokens);
  }
  void literal(uint8_t byte) { add(Token::literal(byte), 1); }
  void copy(Match m) { add(Token::copy(m.length, m.distance), m.length); }
  // Writes the last block, the stream's last when `last`.
  void finish(bool last) {
    blocks_.write(tokens_, block_start_, position_, last);
  }

 private:
  void add(Token t, size_t length) {
    tokens_.push_back(t);
    position_ += length;
    if (tokens_.size() == kBlockTokens && position_ < end_) {
      blocks_.write(tokens_, block_start_, position_, false);
      tokens_.clear();
      block_start_ = position_;
    }
  }

  BlockWriter blocks_;
  size_t end_;
  std::vector<Token> tokens_;
  size_t block_start_;
  size_t position_;
};

}  // namespace tilegrab
