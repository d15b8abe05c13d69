#include "tools/gif2png/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "tools/gif2png/bit_writer.h"
#include "tools/gif2png/block_writer.h"
#include "tools/gif2png/match_finder.h"
#include "tools/gif2png/parallel.h"
#include "tools/gif2png/parsers.h"

namespace tilegrab {
namespace {

// The zlib header (RFC 1950): deflate with a 32 KiB window, the
// strongest level stated.
constexpr uint8_t kZlibHeader[] = {0x78, 0xda};

// The data is cut into pieces of whole rows, parsed side by side.  Each
// piece sees the window before it as the whole stream does, and the
// cost-based parse learns its costs afresh for each.  How the data is cut
// depends on its size alone: the stream is the same on every machine,
// whatever the number of processors, and whether its pieces are made one
// after the other or side by side.
//
// The cost-based parse takes most of -O's time: pieces of kPieceBytes,
// but a smaller input is cut into up to kPieces pieces of at least
// kSmallestPiece, so that it too is spread over the processors.  The
// quick parse cuts only large inputs, into pieces of kLazyPieceBytes to
// twice that: its pieces are what -O waits for last (see
// zlib_compress_together).
constexpr size_t kPieceBytes = size_t{1} << 16;
constexpr size_t kSmallestPiece = size_t{1} << 15;
constexpr size_t kPieces = 16;
constexpr size_t kLazyPieceBytes = size_t{1} << 17;

struct Segment {
  size_t begin;
  size_t end;
};

// `count` pieces of about one size, cut at rows.
std::vector<Segment> cut(size_t size, size_t stride, size_t count) {
  const size_t rows = (size + stride - 1) / stride;
  count = std::clamp<size_t>(count, 1, std::max<size_t>(rows, 1));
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

std::vector<Segment> segments_of(size_t size, size_t stride,
                                 DeflateEffort effort) {
  if (effort.optimal_passes == 0)
    return cut(size, stride, size / kLazyPieceBytes);
  return cut(
      size, stride,
      std::min(std::max(kPieces, size / kPieceBytes), size / kSmallestPiece));
}

// The first place a piece's finder knows: a window before the piece.
size_t window_start(Segment part) {
  return part.begin > kWindow ? part.begin - kWindow : 0;
}

// A piece and its window fill half of a table of the whole stream's
// size; the smaller tables are fewer pages to fault in.
constexpr int kPieceHashBits = 15;

// What one thread keeps from piece to piece of the cost-based parse: its
// tables are cleared, not made again, for every piece.
class PieceParser {
 public:
  // Four-byte chains: the parse drops far three-byte copies anyway, and
  // those come from the distances where images repeat.
  PieceParser(std::span<const uint8_t> data, size_t stride,
              DeflateEffort effort)
      : finder_(data, stride, effort.chain_depth, 4, kPieceHashBits),
        parser_(data, finder_, effort.optimal_passes) {}

  // The tokens of `part`, the finder starting out knowing the window
  // before it.
  std::vector<Token> parse(Segment part) {
    // A new finder's tables are clear already.
    if (!fresh_) finder_.reset();
    fresh_ = false;
    for (size_t pos = window_start(part); pos < part.begin; ++pos)
      finder_.insert(pos);
    std::vector<Token> tokens;
    parser_.run(part.begin, part.end, tokens);
    return tokens;
  }

 private:
  MatchFinder finder_;
  OptimalParser parser_;
  bool fresh_ = true;
};

// A piece's blocks, written by the thread that parsed it, and the
// Adler-32 of its bytes.
struct PieceStream {
  std::vector<uint8_t> bytes;
  size_t bits = 0;
  uLong adler = 0;
  size_t length = 0;  // of its part of the data
};

// One stream to make, and what its pieces need.
struct Job {
  DeflateJob job;
  bool measured_only = false;  // its pieces' bits wanted, not its stream
  std::vector<Segment> parts;
  std::vector<PieceStream> pieces;
  std::vector<std::unique_ptr<PieceParser>> parsers;  // one per worker
};

// The blocks of `part` of `data` into `piece`; `parser` is the worker's
// own, made here if need be.
void make_piece(const DeflateJob& job, Segment part, bool last,
                std::unique_ptr<PieceParser>& parser, PieceStream& piece) {
  const std::span<const uint8_t> data = job.data;
  const size_t stride = std::max<size_t>(job.stride, 1);
  const DeflateEffort effort = job.effort;
  BitWriter bits(piece.bytes);
  if (effort.optimal_passes > 0) {
    if (!parser) parser = std::make_unique<PieceParser>(data, stride, effort);
    write_blocks(parser->parse(part), data, part.begin, last, bits);
  } else {
    MatchFinder finder(data, stride, effort.chain_depth, 3,
                       hash_bits_for(data.size()));
    for (size_t pos = window_start(part); pos < part.begin; ++pos)
      finder.insert(pos);
    TokenStream stream(bits, data, part.begin, part.end);
    parse_lazy(data, part.begin, part.end, finder, stream);
    stream.finish(last);
  }
  piece.bits = bits.bits_written();
  bits.flush();
  piece.length = part.end - part.begin;
  piece.adler =
      adler32_z(adler32(0, nullptr, 0), data.data() + part.begin, piece.length);
}

// The blocks of piece `k` of `job` into its PieceStream.
void make_piece(Job& job, size_t k, size_t worker) {
  make_piece(job.job, job.parts[k],
             !job.measured_only && k + 1 == job.parts.size(),
             job.parsers[worker], job.pieces[k]);
}

// The zlib stream of the pieces: the header, their bits joined and the
// Adler-32 of the data, most significant byte first.
std::vector<uint8_t> joined(const std::vector<PieceStream>& pieces) {
  std::vector<uint8_t> out(std::begin(kZlibHeader), std::end(kZlibHeader));
  size_t bytes = out.size();
  for (const PieceStream& piece : pieces) bytes += piece.bytes.size();
  out.reserve(bytes + 4);
  uLong adler = adler32(0, nullptr, 0);
  BitWriter bits(out);
  for (const PieceStream& piece : pieces) {
    bits.append(piece.bytes, piece.bits);
    adler =
        adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
  }
  bits.flush();
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

// Some pieces of `data` to measure, and where their bits go.
struct Samples {
  DeflateJob data;
  std::span<PieceBits> pieces;
};

// The streams of `jobs`; with `first_pieces`, the pieces of the first and
// their bits; with `samples`, the bits of those, measured side by side
// with the streams, before their pieces.
std::vector<std::vector<uint8_t>> compress_all(
    std::span<const DeflateJob> jobs, size_t workers,
    std::vector<PieceBits>* first_pieces = nullptr,
    const Samples* samples = nullptr) {
  std::vector<Job> work(jobs.size() + (samples ? 1 : 0));
  // Every piece of every stream, in the order of the jobs, after the
  // samples: those are small, and what is decided on them waits for all.
  std::vector<std::pair<size_t, size_t>> items;
  if (samples) {
    Job& job = work.back();
    job.job = samples->data;
    job.measured_only = true;
    for (const PieceBits& piece : samples->pieces)
      job.parts.push_back(Segment{piece.begin, piece.end});
    job.pieces.resize(job.parts.size());
    for (size_t k = 0; k < job.parts.size(); ++k)
      items.emplace_back(jobs.size(), k);
  }
  for (size_t j = 0; j < jobs.size(); ++j) {
    Job& job = work[j];
    job.job = jobs[j];
    job.parts =
        segments_of(job.job.data.size(), std::max<size_t>(job.job.stride, 1),
                    job.job.effort);
    job.pieces.resize(job.parts.size());
    for (size_t k = 0; k < job.parts.size(); ++k) items.emplace_back(j, k);
  }
  workers = std::max<size_t>(1, std::min(workers, items.size()));
  for (Job& job : work) job.parsers.resize(workers);
  for_each_index(items.size(), workers, [&](size_t i, size_t worker) {
    make_piece(work[items[i].first], items[i].second, worker);
  });
  if (samples)
    for (size_t k = 0; k < samples->pieces.size(); ++k)
      samples->pieces[k].bits = work.back().pieces[k].bits;
  if (first_pieces && !jobs.empty()) {
    first_pieces->clear();
    const Job& job = work.front();
    for (size_t k = 0; k < job.parts.size(); ++k)
      first_pieces->push_back(
          PieceBits{job.parts[k].begin, job.parts[k].end, job.pieces[k].bits});
  }
  std::vector<std::vector<uint8_t>> streams;
  streams.reserve(jobs.size());
  for (size_t j = 0; j < jobs.size(); ++j)
    streams.push_back(joined(work[j].pieces));
  return streams;
}

}  // namespace

std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, size_t stride,
                                   DeflateEffort effort) {
  const DeflateJob job{data, stride, effort};
  // The quick parse alone runs on the calling thread: plain mode starts no
  // others.
  const size_t workers = effort.optimal_passes > 0 ? usable_processors() : 1;
  return std::move(compress_all({&job, 1}, workers).front());
}

std::vector<uint8_t> zlib_compress(std::span<const uint8_t> data, size_t stride,
                                   DeflateEffort effort,
                                   std::vector<PieceBits>& pieces) {
  const DeflateJob job{data, stride, effort};
  const size_t workers = effort.optimal_passes > 0 ? usable_processors() : 1;
  return std::move(compress_all({&job, 1}, workers, &pieces).front());
}

void measure_pieces(std::span<const uint8_t> data, size_t stride,
                    DeflateEffort effort, std::span<PieceBits> pieces) {
  const Samples samples{{data, stride, effort}, pieces};
  compress_all({}, usable_processors(), nullptr, &samples);
}

std::vector<uint8_t> zlib_compress_measuring(const DeflateJob& job,
                                             std::vector<PieceBits>& pieces,
                                             const DeflateJob& sampled,
                                             std::span<PieceBits> samples) {
  const Samples wanted{sampled, samples};
  return std::move(
      compress_all({&job, 1}, usable_processors(), &pieces, &wanted).front());
}

std::vector<PieceBits> pieces_of(size_t size, size_t stride,
                                 DeflateEffort effort) {
  std::vector<PieceBits> pieces;
  for (Segment part : segments_of(size, std::max<size_t>(stride, 1), effort))
    pieces.push_back(PieceBits{part.begin, part.end, 0});
  return pieces;
}

std::vector<std::vector<uint8_t>> zlib_compress_together(
    std::span<const DeflateJob> jobs) {
  return compress_all(jobs, usable_processors());
}

}  // namespace tilegrab
