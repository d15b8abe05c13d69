// A deflate encoder for the rows of a PNG image.  A general-purpose
// encoder finds the best earlier copy of a stretch of pixels only by
// walking long hash chains, since flat areas fill them with copies one
// byte back.  This one also looks where images repeat themselves: one
// byte back, in the row above and beside it, and two rows up, so that a
// short search finds what a deep one would.
//
// Its parts: the format's numbers (deflate_format.h), block coding
// (block_writer, huffman, bit_writer.h), match finding (match_finder)
// and the parsers (parsers); this file cuts the data into pieces of
// whole rows and shares them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tilegrab {

struct DeflateEffort {
  int chain_depth = 8;     // hash chain entries looked at per position
  int optimal_passes = 0;  // 0: lazy matching; else rounds of cost-based
                           // choice, each with the costs of the last
};

// The zlib stream (RFC 1950) of `data`, whose rows are `stride` bytes
// apart.  The cost-based parse is shared out to the processors; the lazy
// one runs on the calling thread.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, size_t stride,
                                   DeflateEffort effort);

struct DeflateJob {
  std::span<const uint8_t> data;
  size_t stride = 1;
  DeflateEffort effort;
};

// The zlib streams of several inputs at once, the pieces of all of them
// shared out to the processors together, those of the first jobs taken
// first; each stream the same bytes as zlib_compress would make.
std::vector<std::vector<uint8_t>> zlib_compress_together(
    std::span<const DeflateJob> jobs);

// A stretch of whole rows of the data, bytes [begin, end), and the bits
// of the deflate blocks made of it.
struct PieceBits {
  size_t begin = 0;
  size_t end = 0;
  size_t bits = 0;
};

// As zlib_compress, and sets `pieces` to the stretches the stream was
// made of, in order, with the bits of each.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, size_t stride,
                                   DeflateEffort effort,
                                   std::vector<PieceBits>& pieces);

// Sets the bits of each of `pieces` (their begin and end at rows of
// `data`): the deflate blocks of its bytes alone, the window before it
// known, as a stream made of such pieces would hold them.  The pieces are
// shared out to the processors.
void measure_pieces(std::span<const uint8_t> data, size_t stride,
                    DeflateEffort effort, std::span<PieceBits> pieces);

// Both at once, side by side: zlib_compress(job..., pieces) and
// measure_pieces(sampled..., samples), the samples taken first.
std::vector<uint8_t> zlib_compress_measuring(const DeflateJob& job,
                                             std::vector<PieceBits>& pieces,
                                             const DeflateJob& sampled,
                                             std::span<PieceBits> samples);

// The pieces, their bits not yet known, that zlib_compress cuts `size`
// bytes of rows `stride` apart into for `effort`: they depend on these
// alone.
std::vector<PieceBits> pieces_of(size_t size, size_t stride,
                                 DeflateEffort effort);

}  // namespace tilegrab
