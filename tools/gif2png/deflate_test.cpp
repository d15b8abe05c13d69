#include "tools/gif2png/deflate.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <zlib.h>

#include <string>

#include "bench/map_tiles.h"

namespace tilegrab {
namespace {

std::vector<uint8_t> inflated(const std::vector<uint8_t>& z, size_t size) {
  std::vector<uint8_t> out(size + 1);
  uLongf length = out.size();
  EXPECT_EQ(uncompress(out.data(), &length, z.data(), z.size()), Z_OK);
  out.resize(length);
  return out;
}

struct Input {
  const char* name;
  std::vector<uint8_t> data;
  size_t stride;
};

std::vector<Input> inputs() {
  std::vector<Input> cases;
  cases.push_back({"empty", {}, 1});
  cases.push_back({"one byte", {42}, 1});
  cases.push_back({"a long run", std::vector<uint8_t>(100000, 7), 1001});
  std::vector<uint8_t> noise(150000);
  uint32_t x = 12345;
  for (uint8_t& b : noise) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 23);
  }
  // Past 65535 bytes that do not compress: stored blocks.
  cases.push_back({"noise", noise, 300});
  // Rows that repeat the row above shifted, runs broken by short marks.
  std::vector<uint8_t> rows;
  for (int y = 0; y < 300; ++y)
    for (int i = 0; i < 401; ++i)
      rows.push_back(i == 0                       ? 0
                     : (i + y) % 97 < 3           ? 5
                     : (i * 3 + y / 7) % 211 < 40 ? 2
                                                  : 9);
  cases.push_back({"map-like rows", rows, 401});
  // Enough rows that -O parses them in several pieces side by side, each
  // with copies reaching back into the piece before it.
  std::vector<uint8_t> many;
  while (many.size() < 700000)
    many.insert(many.end(), rows.begin(), rows.end());
  many.resize(size_t{700000 / 401} * 401);
  cases.push_back({"map-like rows in pieces", many, 401});
  std::vector<uint8_t> runs;
  for (int n = 1; n < 600; ++n)
    runs.insert(runs.end(), static_cast<size_t>(n % 300),
                static_cast<uint8_t>(n % 5));
  cases.push_back({"runs of every length", runs, 77});
  return cases;
}

TEST(Deflate, InflatesBackToTheInput) {
  for (const Input& c : inputs()) {
    for (DeflateEffort effort : {DeflateEffort{0, 0}, DeflateEffort{8, 0},
                                 DeflateEffort{8, 1}, DeflateEffort{2, 2}}) {
      SCOPED_TRACE(std::string(c.name) + ", depth " +
                   std::to_string(effort.chain_depth) + ", passes " +
                   std::to_string(effort.optimal_passes));
      std::vector<uint8_t> z = zlib_compress(c.data, c.stride, effort);
      EXPECT_EQ(inflated(z, c.data.size()), c.data);
    }
  }
}

// On map-like rows, what the converter's -O is for, choosing by cost
// beats zlib's best level.
TEST(Deflate, CostBasedChoiceBeatsZlibsBestOnMapRows) {
  for (int colours : {9, 32, 256}) {
    SCOPED_TRACE(std::to_string(colours) + " colours");
    const IndexedImage tile = bench::map_tile(colours, 500);
    const size_t stride = static_cast<size_t>(tile.width) + 1;
    std::vector<uint8_t> rows;
    for (int y = 0; y < tile.height; ++y) {
      rows.push_back(0);
      auto row =
          tile.pixels.begin() + static_cast<std::ptrdiff_t>(y) * tile.width;
      rows.insert(rows.end(), row, row + tile.width);
    }
    std::vector<uint8_t> z = zlib_compress(rows, stride, {4, 1});
    EXPECT_EQ(inflated(z, rows.size()), rows);
    uLongf best = compressBound(rows.size());
    std::vector<uint8_t> zlib(best);
    ASSERT_EQ(compress2(zlib.data(), &best, rows.data(), rows.size(),
                        Z_BEST_COMPRESSION),
              Z_OK);
    EXPECT_LE(z.size(), best);
  }
}

// The pieces are cut by the data's size alone: a process that may run on
// one processor writes the same stream as one that runs on all of them.
TEST(Deflate, CostBasedStreamDoesNotDependOnTheProcessors) {
  const Input many = inputs()[5];
  ASSERT_STREQ(many.name, "map-like rows in pieces");
  const std::vector<uint8_t> all =
      zlib_compress(many.data, many.stride, {8, 1});
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const std::vector<uint8_t> alone =
      zlib_compress(many.data, many.stride, {8, 1});
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(alone, all);
  EXPECT_EQ(inflated(all, many.data.size()), many.data);
}

// Made together, side by side, each stream is the one made alone: the
// quick parse's pieces too are cut by the data's size only.
TEST(Deflate, StreamsMadeTogetherAreThoseMadeAlone) {
  const std::vector<Input> cases = inputs();
  std::vector<DeflateJob> jobs;
  for (const Input& c : cases)
    for (DeflateEffort effort : {DeflateEffort{8, 0}, DeflateEffort{8, 1}})
      jobs.push_back({c.data, c.stride, effort});
  const std::vector<std::vector<uint8_t>> together =
      zlib_compress_together(jobs);
  ASSERT_EQ(together.size(), jobs.size());
  for (size_t j = 0; j < jobs.size(); ++j) {
    SCOPED_TRACE(std::string(cases[j / 2].name) + ", passes " +
                 std::to_string(jobs[j].effort.optimal_passes));
    EXPECT_EQ(together[j],
              zlib_compress(jobs[j].data, jobs[j].stride, jobs[j].effort));
    EXPECT_EQ(inflated(together[j], jobs[j].data.size()),
              std::vector<uint8_t>(jobs[j].data.begin(), jobs[j].data.end()));
  }
}

// A piece measured on its own takes the bits it takes in the stream: it
// sees the same window before it, so plain mode's stream can be judged
// from samples of it.
TEST(Deflate, MeasuredPiecesTakeTheirBitsInTheStream) {
  for (const Input& c : inputs()) {
    for (DeflateEffort effort : {DeflateEffort{8, 0}, DeflateEffort{8, 1}}) {
      SCOPED_TRACE(std::string(c.name) + ", passes " +
                   std::to_string(effort.optimal_passes));
      std::vector<PieceBits> pieces;
      const std::vector<uint8_t> z =
          zlib_compress(c.data, c.stride, effort, pieces);
      EXPECT_EQ(z, zlib_compress(c.data, c.stride, effort));
      ASSERT_FALSE(pieces.empty());
      EXPECT_EQ(pieces.front().begin, 0u);
      EXPECT_EQ(pieces.back().end, c.data.size());
      size_t bits = 0;
      for (size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_EQ(pieces[k].begin % c.stride, 0u);
        if (k > 0) {
          EXPECT_EQ(pieces[k].begin, pieces[k - 1].end);
        }
        bits += pieces[k].bits;
      }
      // The header, the blocks' whole bytes and the Adler-32.
      EXPECT_EQ((bits + 7) / 8 + 6, z.size());
      // All but the last piece: that one ends the stream, the measured
      // ones do not.
      std::vector<PieceBits> measured(pieces.begin(), pieces.end() - 1);
      for (PieceBits& piece : measured) piece.bits = 0;
      measure_pieces(c.data, c.stride, effort, measured);
      for (size_t k = 0; k < measured.size(); ++k)
        EXPECT_EQ(measured[k].bits, pieces[k].bits) << "piece " << k;
      // The cut is known beforehand, and measuring beside the stream
      // changes neither.
      const std::vector<PieceBits> cut =
          pieces_of(c.data.size(), c.stride, effort);
      ASSERT_EQ(cut.size(), pieces.size());
      for (size_t k = 0; k < cut.size(); ++k) {
        EXPECT_EQ(cut[k].begin, pieces[k].begin);
        EXPECT_EQ(cut[k].end, pieces[k].end);
      }
      std::vector<PieceBits> beside(measured);
      for (PieceBits& piece : beside) piece.bits = 0;
      std::vector<PieceBits> again;
      EXPECT_EQ(zlib_compress_measuring({c.data, c.stride, effort}, again,
                                        {c.data, c.stride, effort}, beside),
                z);
      ASSERT_EQ(again.size(), pieces.size());
      for (size_t k = 0; k < again.size(); ++k)
        EXPECT_EQ(again[k].bits, pieces[k].bits) << "piece " << k;
      for (size_t k = 0; k < beside.size(); ++k)
        EXPECT_EQ(beside[k].bits, pieces[k].bits) << "piece " << k;
    }
  }
}

}  // namespace
}  // namespace tilegrab
