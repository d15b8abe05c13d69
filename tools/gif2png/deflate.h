// A deflate encoder for the rows of a PNG image.  A general-purpose
// encoder finds the best earlier copy of a stretch of pixels only by
// walking long hash chains, since flat areas fill them with copies one
// byte back.  This one also looks where images repeat themselves: one
// byte back, in the row above and beside it, and two rows up, so that a
// short search finds what a deep one would.

#ifndef TILEGRAB_TOOLS_GIF2PNG_DEFLATE_H_
#define TILEGRAB_TOOLS_GIF2PNG_DEFLATE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gif2png {

struct DeflateEffort {
  int chain_depth = 8;     // hash chain entries looked at per position
  int optimal_passes = 0;  // 0: lazy matching; else rounds of cost-based
                           // choice, each with the costs of the last
};

// The zlib stream (RFC 1950) of `data`, whose rows are `stride` bytes
// apart.  When `give_up_above` is not zero and the stream would be longer
// than that, stops early and returns an empty vector.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, size_t stride,
                                   DeflateEffort effort,
                                   size_t give_up_above = 0);

}  // namespace gif2png

#endif  // TILEGRAB_TOOLS_GIF2PNG_DEFLATE_H_
