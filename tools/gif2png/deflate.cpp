#include "tools/gif2png/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "tools/gif2png/bit_writer.h"
#include "tools/gif2png/block_writer.h"
#include "tools/gif2png/match_finder.h"
#include "tools/gif2png/parallel.h"
#include "tools/gif2png/parsers.h"

namespace gif2png {
namespace {

// The zlib header (RFC 1950): deflate with a 32 KiB window, the
// strongest level stated.
constexpr uint8_t kZlibHeader[] = {0x78, 0xda};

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
                                   DeflateEffort effort) {
  std::vector<uint8_t> out(std::begin(kZlibHeader), std::end(kZlibHeader));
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
    parse_lazy(data, &finder, &stream);
    stream.finish();
    adler = adler32_z(adler, data.data(), data.size());
  }
  // The Adler-32 of the data, most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

}  // namespace gif2png
