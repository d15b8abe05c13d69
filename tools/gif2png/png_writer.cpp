#include "tools/gif2png/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <unordered_map>

#include "tools/gif2png/deflate.h"
#include "tools/gif2png/parallel.h"

namespace tilegrab {
namespace {

constexpr DeflateEffort kQuick{8, 0};
constexpr DeflateEffort kThorough{8, 1};

void put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char* type,
               std::span<const uint8_t> data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc =
      crc32_z(crc32(0, nullptr, 0), out.data() + start, out.size() - start);
  put32(out, static_cast<uint32_t>(crc));
}

// The same map for every index: the image's own palette.
std::array<uint8_t, 256> identity_map() {
  std::array<uint8_t, 256> map;
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i);
  return map;
}

// Rows `first` to `last` of `image`, each index through `map`, as a PNG
// holds them before filtering: each row a filter type byte (0, none) and
// the pixels packed `8 / depth` to a byte, leftmost highest.
template <int depth>
void pack_rows(const IndexedImage& image, const std::array<uint8_t, 256>& map,
               size_t first, size_t last, size_t stride, uint8_t* rows) {
  constexpr size_t kPerByte = 8 / depth;
  const size_t width = static_cast<size_t>(image.width);
  const size_t whole = width / kPerByte;
  for (size_t y = first; y < last; ++y) {
    const uint8_t* in = image.pixels.data() + y * width;
    uint8_t* out = rows + y * stride;
    *out++ = 0;
    for (size_t b = 0; b < whole; ++b, in += kPerByte) {
      unsigned byte = 0;
      for (size_t k = 0; k < kPerByte; ++k) byte = byte << depth | map[in[k]];
      out[b] = static_cast<uint8_t>(byte);
    }
    const size_t rest = width - whole * kPerByte;
    if (rest == 0) continue;
    unsigned byte = 0;
    for (size_t k = 0; k < kPerByte; ++k)
      byte = byte << depth | (k < rest ? map[in[k]] : 0u);
    out[whole] = static_cast<uint8_t>(byte);
  }
}

// Rows are packed in bands of this many bytes, side by side.
constexpr size_t kBandBytes = size_t{1} << 18;

// Every row of `image`, each index through `map`, packed to `depth`
// bits a pixel, on up to `workers` threads; `stride` is set to the
// length of a row with its filter type byte.
std::vector<uint8_t> packed_rows(const IndexedImage& image,
                                 const std::array<uint8_t, 256>& map, int depth,
                                 size_t workers, size_t& stride) {
  const size_t width = static_cast<size_t>(image.width);
  const size_t height = static_cast<size_t>(image.height);
  stride = (width * static_cast<size_t>(depth) + 7) / 8 + 1;
  std::vector<uint8_t> rows(stride * height);
  const size_t band_rows = std::max<size_t>(1, kBandBytes / stride);
  const size_t bands = (height + band_rows - 1) / band_rows;
  for_each_index(bands, workers, [&](size_t band, size_t) {
    const size_t first = band * band_rows;
    const size_t last = std::min(height, first + band_rows);
    uint8_t* out = rows.data();
    switch (depth) {
      case 1:
        return pack_rows<1>(image, map, first, last, stride, out);
      case 2:
        return pack_rows<2>(image, map, first, last, stride, out);
      case 4:
        return pack_rows<4>(image, map, first, last, stride, out);
      default:
        return pack_rows<8>(image, map, first, last, stride, out);
    }
  });
  return rows;
}

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Each row with the filter whose output bytes, read as signed, sum to
// the least: the usual guess at what deflates best.
std::vector<uint8_t> filtered_rows(std::span<const uint8_t> rows,
                                   size_t stride) {
  const size_t row_bytes = stride - 1;
  const size_t height = rows.size() / stride;
  std::vector<uint8_t> out(rows.size());
  std::vector<uint8_t> zero(row_bytes, 0);
  std::array<std::vector<uint8_t>, 5> trial;
  for (auto& t : trial) t.resize(row_bytes);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* cur = rows.data() + y * stride + 1;
    const uint8_t* up = y ? rows.data() + (y - 1) * stride + 1 : zero.data();
    for (size_t i = 0; i < row_bytes; ++i) {
      const int a = i ? cur[i - 1] : 0, b = up[i], c = i ? up[i - 1] : 0;
      trial[0][i] = cur[i];
      trial[1][i] = static_cast<uint8_t>(cur[i] - a);
      trial[2][i] = static_cast<uint8_t>(cur[i] - b);
      trial[3][i] = static_cast<uint8_t>(cur[i] - ((a + b) >> 1));
      trial[4][i] = static_cast<uint8_t>(cur[i] - paeth(a, b, c));
    }
    size_t best = 0;
    uint64_t best_sum = UINT64_MAX;
    for (size_t f = 0; f < trial.size(); ++f) {
      uint64_t sum = 0;
      for (uint8_t v : trial[f]) sum += v < 128 ? v : 256 - v;
      if (sum < best_sum) {
        best_sum = sum;
        best = f;
      }
    }
    out[y * stride] = static_cast<uint8_t>(best);
    std::copy(trial[best].begin(), trial[best].end(),
              out.begin() + static_cast<std::ptrdiff_t>(y * stride + 1));
  }
  return out;
}

// Whether row filters make the image smaller, judged by deflating a
// sample of it, some stripes of rows spread over the image, both ways.
// The stripes are deflated in groups, each way, all side by side.
bool filters_pay(std::span<const uint8_t> rows, size_t stride) {
  const size_t height = rows.size() / stride;
  constexpr size_t kStripes = 16;
  constexpr size_t kStripeRows = 4;
  constexpr size_t kGroups = 4;
  std::array<std::vector<uint8_t>, kGroups> plain, filtered;
  for (size_t s = 0; s < kStripes; ++s) {
    size_t first = height * s / kStripes;
    size_t count = std::min(kStripeRows, height - first);
    if (s > 0 && first < height * (s - 1) / kStripes + kStripeRows) continue;
    auto stripe = rows.subspan(first * stride, count * stride);
    std::vector<uint8_t>& p = plain[s * kGroups / kStripes];
    p.insert(p.end(), stripe.begin(), stripe.end());
    std::vector<uint8_t> f = filtered_rows(stripe, stride);
    std::vector<uint8_t>& g = filtered[s * kGroups / kStripes];
    g.insert(g.end(), f.begin(), f.end());
  }
  std::array<size_t, 2 * kGroups> sizes = {};
  for_each_index(sizes.size(), usable_processors(), [&](size_t i, size_t) {
    const std::vector<uint8_t>& sample =
        i < kGroups ? plain[i] : filtered[i - kGroups];
    sizes[i] = zlib_compress(sample, stride, kQuick).size();
  });
  size_t plain_size = 0, filtered_size = 0;
  for (size_t g = 0; g < kGroups; ++g) {
    plain_size += sizes[g];
    filtered_size += sizes[kGroups + g];
  }
  return filtered_size < plain_size;
}

// Whether every pixel is an index of a palette of `colours` entries.
// Eight pixels at a time where the highest index allowed is below 128:
// adding 127 - highest to every byte sets its top bit exactly when it
// is above the highest (the top bit, set already, is ORed in as well).
bool indices_within(std::span<const uint8_t> pixels, size_t colours) {
  if (colours >= 256) return true;
  const auto highest = static_cast<uint8_t>(colours - 1);
  size_t i = 0;
  if (highest < 128) {
    constexpr uint64_t kOnes = ~uint64_t{0} / 255;
    const uint64_t add = kOnes * (127 - highest);
    for (; i + 8 <= pixels.size(); i += 8) {
      uint64_t v;
      std::memcpy(&v, pixels.data() + i, 8);
      if (((v + add) | v) & (kOnes * 128)) return false;
    }
  }
  for (; i < pixels.size(); ++i)
    if (pixels[i] > highest) return false;
  return true;
}

bool consistent(const IndexedImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) *
                                    static_cast<size_t>(image.height) &&
         !image.palette.empty() && image.palette.size() <= 256 &&
         image.transparent < static_cast<int>(image.palette.size()) &&
         indices_within(image.pixels, image.palette.size());
}

std::vector<uint8_t> assemble(const std::vector<Rgb>& colours, int transparent,
                              int width, int height, int depth,
                              std::span<const uint8_t> idat) {
  static constexpr uint8_t kSignature[] = {0x89, 'P',  'N',  'G',
                                           '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> png(std::begin(kSignature), std::end(kSignature));
  png.reserve(idat.size() + 1024);
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  // Bit depth, colour type 3 (palette), deflate, adaptive filters, not
  // interlaced.
  const uint8_t rest[] = {static_cast<uint8_t>(depth), 3, 0, 0, 0};
  header.insert(header.end(), std::begin(rest), std::end(rest));
  put_chunk(png, "IHDR", header);
  std::vector<uint8_t> palette;
  for (const Rgb& c : colours) {
    palette.push_back(c.red);
    palette.push_back(c.green);
    palette.push_back(c.blue);
  }
  put_chunk(png, "PLTE", palette);
  if (transparent >= 0) {
    // Every index is opaque except the transparent one.
    std::vector<uint8_t> alpha(static_cast<size_t>(transparent) + 1, 255);
    alpha.back() = 0;
    put_chunk(png, "tRNS", alpha);
  }
  put_chunk(png, "IDAT", idat);
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace

int png_bit_depth(size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

ColourReduction used_colours(const IndexedImage& image) {
  // Four tables, so that runs of one index do not wait on one another.
  std::array<std::array<bool, 256>, 4> seen = {};
  const uint8_t* p = image.pixels.data();
  const size_t n = image.pixels.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    seen[0][p[i]] = true;
    seen[1][p[i + 1]] = true;
    seen[2][p[i + 2]] = true;
    seen[3][p[i + 3]] = true;
  }
  for (; i < n; ++i) seen[0][p[i]] = true;
  std::array<bool, 256> used = {};
  for (size_t c = 0; c < used.size(); ++c)
    used[c] = seen[0][c] || seen[1][c] || seen[2][c] || seen[3][c];

  ColourReduction result;
  result.map.fill(0);
  const int t = image.transparent;
  if (t >= 0 && used[static_cast<size_t>(t)]) {
    result.palette.push_back(image.palette[static_cast<size_t>(t)]);
    result.transparent = 0;
  }
  // Opaque entries of one colour become one.
  std::unordered_map<uint32_t, uint8_t> opaque;
  for (size_t c = 0; c < image.palette.size(); ++c) {
    if (!used[c] || static_cast<int>(c) == t) continue;
    const Rgb& rgb = image.palette[c];
    uint32_t key =
        uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
    auto [at, added] =
        opaque.try_emplace(key, static_cast<uint8_t>(result.palette.size()));
    if (added) result.palette.push_back(rgb);
    result.map[c] = at->second;
  }
  return result;
}

IndexedImage with_used_colours(const IndexedImage& image) {
  const ColourReduction reduction = used_colours(image);
  IndexedImage result;
  result.width = image.width;
  result.height = image.height;
  result.palette = reduction.palette;
  result.transparent = reduction.transparent;
  result.pixels.resize(image.pixels.size());
  std::transform(image.pixels.begin(), image.pixels.end(),
                 result.pixels.begin(),
                 [&](uint8_t p) { return reduction.map[p]; });
  return result;
}

namespace {

// The rows plain mode writes: the image's own palette, no filters.
std::vector<uint8_t> plain_rows(const IndexedImage& image, size_t workers,
                                size_t& stride) {
  return packed_rows(image, identity_map(), png_bit_depth(image.palette.size()),
                     workers, stride);
}

// Whether -O's colours are the image's own, index for index: then its
// unfiltered rows are plain mode's.
bool keeps_colours(const IndexedImage& image, const ColourReduction& reduced) {
  if (reduced.palette.size() != image.palette.size() ||
      reduced.transparent != image.transparent)
    return false;
  for (size_t c = 0; c < image.palette.size(); ++c)
    if (reduced.map[c] != c) return false;
  return true;
}

// Plain mode's rows below this many bytes: its whole stream is cheap.
constexpr size_t kSmallPlain = size_t{1} << 16;
// Samples of -O's stream this many times plain mode's or less show -O
// clearly ahead: what the samples leave out will not turn it round.
constexpr size_t kAheadNumerator = 49;
constexpr size_t kAheadDenominator = 50;
// And ahead by at least this many bits a sample: each sample of plain
// mode's pays for block headers that its whole stream, cut into fewer
// pieces, pays for less often; on rows that deflate to a few bytes the
// headers are most of it.
constexpr size_t kAheadBits = 512;
constexpr size_t kSamples = 4;

// Some of -O's `pieces`, spread over the image: their indices, and the
// same rows of plain mode's, whose rows are `plain_stride` bytes apart.
void choose_samples(std::span<const PieceBits> pieces, size_t stride,
                    size_t plain_stride, std::vector<size_t>& chosen,
                    std::vector<PieceBits>& samples) {
  for (size_t i = 0; i < kSamples; ++i) {
    const size_t k = pieces.size() * (2 * i + 1) / (2 * kSamples);
    if (!chosen.empty() && chosen.back() == k) continue;
    chosen.push_back(k);
    samples.push_back(PieceBits{pieces[k].begin / stride * plain_stride,
                                pieces[k].end / stride * plain_stride, 0});
  }
}

// Whether plain mode's stream can be the smaller, judged on the chosen
// of -O's `pieces` against the same rows of plain mode's stream,
// deflated as its pieces are: unless -O is clearly ahead on them all
// and ahead on every one.
bool plain_can_win(std::span<const PieceBits> pieces,
                   std::span<const size_t> chosen,
                   std::span<const PieceBits> samples) {
  size_t own_bits = 0, plain_bits = 0;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const size_t own = pieces[chosen[i]].bits, plain = samples[i].bits;
    if (own + kAheadBits > plain) return true;
    own_bits += own;
    plain_bits += plain;
  }
  return own_bits * kAheadDenominator > plain_bits * kAheadNumerator;
}

}  // namespace

bool encode_png(const IndexedImage& image, Effort effort,
                std::vector<uint8_t>& png, std::string& error) {
  if (!consistent(image)) {
    error = "cannot encode the PNG: inconsistent image";
    return false;
  }
  const int plain_depth = png_bit_depth(image.palette.size());
  if (effort == Effort::kNormal) {
    size_t stride = 0;
    // One thread: plain mode starts no others.
    std::vector<uint8_t> rows = plain_rows(image, 1, stride);
    png = assemble(image.palette, image.transparent, image.width, image.height,
                   plain_depth, zlib_compress(rows, stride, kQuick));
    return true;
  }
  const size_t workers = usable_processors();
  const ColourReduction reduced = used_colours(image);
  const int depth = png_bit_depth(reduced.palette.size());
  size_t stride = 0;
  const std::vector<uint8_t> packed =
      packed_rows(image, reduced.map, depth, workers, stride);
  std::vector<uint8_t> filtered;
  if (filters_pay(packed, stride)) filtered = filtered_rows(packed, stride);
  const std::span<const uint8_t> rows =
      filtered.empty() ? std::span<const uint8_t>(packed) : filtered;
  // Plain mode's rows are the packed ones when the colours stay as they
  // are: packed once, not again.
  std::vector<uint8_t> own_plain;
  size_t plain_stride = stride;
  std::span<const uint8_t> plain = packed;
  if (!keeps_colours(image, reduced)) {
    own_plain = plain_rows(image, workers, plain_stride);
    plain = own_plain;
  }
  std::vector<uint8_t> idat, quick_idat;
  if (plain.size() < kSmallPlain) {
    // Plain mode's stream costs little here: its pieces are shared out
    // first, beside those of -O's own.
    const DeflateJob jobs[] = {{plain, plain_stride, kQuick},
                               {rows, stride, kThorough}};
    std::vector<std::vector<uint8_t>> streams = zlib_compress_together(jobs);
    quick_idat.swap(streams[0]);
    idat.swap(streams[1]);
  } else {
    // A few stretches of plain mode's rows, deflated first beside -O's
    // own pieces, tell whether its whole stream is worth making.
    std::vector<size_t> chosen;
    std::vector<PieceBits> samples, pieces;
    choose_samples(pieces_of(rows.size(), stride, kThorough), stride,
                   plain_stride, chosen, samples);
    idat = zlib_compress_measuring({rows, stride, kThorough}, pieces,
                                   {plain, plain_stride, kQuick}, samples);
    if (!filtered.empty() || plain_can_win(pieces, chosen, samples))
      quick_idat = zlib_compress(plain, plain_stride, kQuick);
  }
  png = assemble(reduced.palette, reduced.transparent, image.width,
                 image.height, depth, idat);
  // No stream of plain mode's: -O's own is clearly the smaller.
  if (quick_idat.empty()) return true;
  std::vector<uint8_t> quick =
      assemble(image.palette, image.transparent, image.width, image.height,
               plain_depth, quick_idat);
  if (quick.size() < png.size()) png.swap(quick);
  return true;
}

}  // namespace tilegrab
