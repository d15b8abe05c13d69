/*
 * Draws an artificial road map from a seeded random sequence and reduces it to a palette image.
 * The ground comes first, then dashed borders, roads and labels, each painted over what is already
 * there. A stroke first gathers its coverage in a buffer of its own and then blends once; the
 * number of coverage levels governs how many mixed colours arise. One random generator feeds the
 * steps in turn, so an added or moved draw changes what is drawn after it.
 */
#include "bench/map_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace bench {
namespace {

using tilegrab::IndexedImage;
using tilegrab::Rgb;

// Channels run from 0 to 255 but stay fractional, so repeated blending is not rounded until the
// colours are packed.
struct Colour {
  float r = 0;
  float g = 0;
  float b = 0;
};

// `cover` 0 keeps `under` and 1 gives `ink`: red 242 under 178 at one half gives 210.
Colour mix(Colour under, Colour ink, float cover) {
  return Colour{under.r + (ink.r - under.r) * cover,
                under.g + (ink.g - under.g) * cover,
                under.b + (ink.b - under.b) * cover};
}

// The palette of a road map: four kinds of ground, two kinds of road
// with one casing, labels and a border; nine colours in all.
const Colour kLand{242, 239, 233};
const Colour kWater{170, 211, 223};
const Colour kForest{200, 221, 180};
const Colour kBuiltUp{225, 213, 208};
const Colour kCasing{178, 170, 162};
const Colour kMinorRoad{255, 255, 255};
const Colour kMajorRoad{250, 206, 150};
const Colour kLabel{52, 52, 60};
const Colour kBorder{160, 96, 160};

// splitmix64: the same numbers on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // A number in [low, high).
  float between(float low, float high) {
    // The top 24 bits fit a float exactly, and dividing by 2^24 makes them a fraction below 1: a
    // draw of 2^23 between 15 and 60 gives 37.5.
    return low + (high - low) * static_cast<float>(next() >> 40) /
                     static_cast<float>(uint64_t{1} << 24);
  }
  // A number from 0 to n - 1; `n` must be positive, as it is the divisor.
  int below(int n) {
    return static_cast<int>(next() % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

// A smooth wavy field over the map, about -1 to 1, whose features are
// `wavelength` pixels across.
class Field {
 public:
  // Each wave gets a random direction, a length of 0.6 to 1.4 times `wavelength` and a phase. fx
  // and fy are radians per pixel along the axes.
  Field(Random* random, float wavelength) {
    for (Wave& w : waves_) {
      float angle = random->between(0, 6.2832f);
      float length = wavelength * random->between(0.6f, 1.4f);
      w.fx = std::cos(angle) * 6.2832f / length;
      w.fy = std::sin(angle) * 6.2832f / length;
      w.phase = random->between(0, 6.2832f);
    }
  }
  float at(float x, float y) const {
    float sum = 0;
    for (const Wave& w : waves_) sum += std::sin(w.fx * x + w.fy * y + w.phase);
    // Four sines add up to 4 at most, so the result can reach 2 where their crests meet.
    return sum / 2.0f;
  }

 private:
  struct Wave {
    float fx = 0;
    float fy = 0;
    float phase = 0;
  };
  Wave waves_[4];
};

struct Point {
  float x = 0;
  float y = 0;
};

// A square of pixels, row by row, with a coverage buffer that is all zero between strokes.
class Canvas {
 public:
  Canvas(int size, int levels)
      : size_(size),
        levels_(levels),
        pixels_(static_cast<size_t>(size) * size),
        cover_(pixels_.size(), 0.0f) {}

  int size() const { return size_; }
  Colour& at(int x, int y) {
    return pixels_[static_cast<size_t>(y) * size_ + x];
  }
  const std::vector<Colour>& pixels() const { return pixels_; }

  // Draws the segments between consecutive points as one stroke of
  // `width` pixels: each pixel takes the ink by the share of it the
  // stroke covers, rounded to the canvas's levels of antialiasing.
  void stroke(const std::vector<Point>& points, float width, Colour ink) {
    if (points.size() < 2) return;
    // Coverage ends half a pixel beyond half the width, so one extra pixel takes in the whole
    // edge.
    float reach = width / 2 + 1;
    // Starts as an inverted box: when no segment touches the canvas, the loops below do not run.
    int left = size_, top = size_, right = -1, bottom = -1;
    for (size_t i = 1; i < points.size(); ++i) {
      Box box = box_of(points[i - 1], points[i], reach);
      if (box.left > box.right || box.top > box.bottom) continue;
      cover_segment(points[i - 1], points[i], width, box);
      left = std::min(left, box.left);
      top = std::min(top, box.top);
      right = std::max(right, box.right);
      bottom = std::max(bottom, box.bottom);
    }
    // Blending waits for all segments, so a pixel near a joint takes the ink once rather than once
    // per segment.
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        float& cover = cover_[static_cast<size_t>(y) * size_ + x];
        // With one level, cover from 0.5 up becomes full ink and no mixed colour arises; with
        // three, 0.5 rounds to 2/3.
        float level = std::round(cover * static_cast<float>(levels_)) /
                      static_cast<float>(levels_);
        if (level > 0) at(x, y) = mix(at(x, y), ink, level);
        // Cleared for the next stroke.
        cover = 0;
      }
    }
  }

 private:
  // Edges are inclusive; left greater than right means empty.
  struct Box {
    int left, top, right, bottom;
  };

  Box box_of(Point a, Point b, float reach) const {
    auto clamp = [&](float v) {
      return std::clamp(static_cast<int>(std::floor(v)), 0, size_ - 1);
    };
    Box box{
        clamp(std::min(a.x, b.x) - reach), clamp(std::min(a.y, b.y) - reach),
        clamp(std::max(a.x, b.x) + reach), clamp(std::max(a.y, b.y) + reach)};
    const float edge = static_cast<float>(size_);
    // Clamping alone would squeeze a segment beyond the canvas onto its border pixels, so such a
    // segment gets the empty box.
    if (std::max(a.x, b.x) + reach < 0 || std::min(a.x, b.x) - reach >= edge ||
        std::max(a.y, b.y) + reach < 0 || std::min(a.y, b.y) - reach >= edge)
      box = Box{1, 1, 0, 0};
    return box;
  }

  void cover_segment(Point a, Point b, float width, Box box) {
    float dx = b.x - a.x, dy = b.y - a.y;
    // The lower bound avoids dividing by zero when both ends coincide, as they may in a label's
    // glyph; the segment then becomes a round dot.
    float length2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        float px = static_cast<float>(x) + 0.5f - a.x;
        float py = static_cast<float>(y) + 0.5f - a.y;
        // The nearest place on the segment to the pixel's centre, as a fraction of its length;
        // clamping it rounds the ends.
        float t = std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f);
        float ex = px - t * dx, ey = py - t * dy;
        float distance = std::sqrt(ex * ex + ey * ey);
        // A ramp one pixel wide: at width 6, distance 2.5 gives 1, distance 3 gives 0.5 and 3.5
        // gives 0.
        float cover = std::clamp(width / 2 + 0.5f - distance, 0.0f, 1.0f);
        float& held = cover_[static_cast<size_t>(y) * size_ + x];
        held = std::max(held, cover);
      }
    }
  }

  int size_;
  int levels_;
  std::vector<Colour> pixels_;
  std::vector<float> cover_;  // the stroke being drawn
};

void draw_ground(Canvas* canvas, Random* random) {
  Field shape(random, 700);
  Field towns(random, 450);
  for (int y = 0; y < canvas->size(); ++y) {
    for (int x = 0; x < canvas->size(); ++x) {
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float s = shape.at(fx, fy);
      Colour ground = kLand;
      // The first match wins, so built-up ground appears only where the shape field lies between
      // the two thresholds.
      if (s < -0.55f) {
        ground = kWater;
      } else if (s > 0.55f) {
        ground = kForest;
      } else if (towns.at(fx, fy) > 0.6f) {
        ground = kBuiltUp;
      }
      canvas->at(x, y) = ground;
    }
  }
}

// A road wandering from one edge across the map.
std::vector<Point> wander(Random* random, int size) {
  std::vector<Point> points;
  float s = static_cast<float>(size);
  // Starts just above the map, heading downwards as y grows; the other case starts left of it,
  // with the heading turned a quarter to point right.
  Point p{random->between(0, s), -10};
  float heading = random->between(0.3f, 2.8f);
  if (random->below(2)) {
    p = Point{-10, random->between(0, s)};
    heading -= 1.57f;
  }
  // The start lies within the margin of 50, so the path has at least two points. The limit of 400
  // ends a path that keeps circling inside.
  while (p.x > -50 && p.x < s + 50 && p.y > -50 && p.y < s + 50 &&
         points.size() < 400) {
    points.push_back(p);
    float step = random->between(15, 60);
    heading += random->between(-0.35f, 0.35f);
    p = Point{p.x + std::cos(heading) * step, p.y + std::sin(heading) * step};
  }
  points.push_back(p);
  return points;
}

// The same path in dashes of 10 pixels with gaps of 6.
std::vector<std::vector<Point>> dashes(const std::vector<Point>& path) {
  std::vector<std::vector<Point>> result;
  for (size_t i = 1; i < path.size(); ++i) {
    Point a = path[i - 1], b = path[i];
    float length = std::hypot(b.x - a.x, b.y - a.y);
    // The pattern restarts at each segment, whose last dash is cut at its end: 40 pixels give
    // 0-10, 16-26 and 32-40. A segment of no length gives no dash, hence no division by zero.
    for (float t = 0; t < length; t += 16) {
      float u = std::min(t + 10, length);
      result.push_back(
          {{a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length},
           {a.x + (b.x - a.x) * u / length, a.y + (b.y - a.y) * u / length}});
    }
  }
  return result;
}

// A label: a row of letter-like glyphs, each two or three strokes between
// points of a 3 x 4 grid, on a halo of the ground colour.
void draw_label(Canvas* canvas, Random* random) {
  float s = static_cast<float>(canvas->size());
  // The margins keep the pixel read for the halo on the canvas. Nine glyphs span up to 63.4
  // pixels, and the stroke clips what passes the edge.
  float x0 = random->between(0, s - 60);
  float y0 = random->between(0, s - 12);
  int glyphs = 3 + random->below(7);
  std::vector<std::vector<Point>> strokes;
  for (int g = 0; g < glyphs; ++g) {
    float gx = x0 + static_cast<float>(g) * 7.3f;
    int count = 2 + random->below(2);
    for (int k = 0; k < count; ++k) {
      auto grid = [&] {
        // Braces evaluate from left to right, which fixes the order of the random draws on every
        // compiler.
        return Point{gx + 2.5f * static_cast<float>(random->below(3)),
                     y0 + 3.0f * static_cast<float>(random->below(4))};
      };
      strokes.push_back({grid(), grid()});
    }
  }
  Colour halo = canvas->at(static_cast<int>(x0), static_cast<int>(y0));
  // All halos go first, so that one glyph's halo does not cover its neighbour's letter.
  for (const auto& stroke : strokes) canvas->stroke(stroke, 3.6f, halo);
  for (const auto& stroke : strokes) canvas->stroke(stroke, 1.4f, kLabel);
}

// Rounds to 0xRRGGBB: the label colour 52, 52, 60 becomes 0x34343c.
uint32_t packed(Colour c) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

int distance2(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int delta = static_cast<int>((a >> shift) & 0xff) -
                static_cast<int>((b >> shift) & 0xff);
    d += delta * delta;
  }
  return d;
}

// The `colours` most frequent colours become the palette, sorted by
// value; every other colour takes its nearest entry.
IndexedImage quantize(const Canvas& canvas, int colours) {
  std::map<uint32_t, size_t> counts;
  std::vector<uint32_t> values;
  values.reserve(canvas.pixels().size());
  for (const Colour& c : canvas.pixels()) {
    values.push_back(packed(c));
    ++counts[values.back()];
  }
  std::vector<std::pair<size_t, uint32_t>> by_count;
  by_count.reserve(counts.size());
  for (const auto& [value, count] : counts) by_count.push_back({count, value});
  // Reverse iterators put the highest count first. Equal counts fall back on the colour value, so
  // the choice is the same each time.
  std::sort(by_count.rbegin(), by_count.rend());
  by_count.resize(std::min(by_count.size(), static_cast<size_t>(colours)));
  std::vector<uint32_t> palette;
  palette.reserve(by_count.size());
  for (const auto& entry : by_count) palette.push_back(entry.second);
  std::sort(palette.begin(), palette.end());

  std::map<uint32_t, uint8_t> index;
  // The nearest entry is sought once per distinct colour, not per pixel. A tie keeps the lower
  // index, and `colours` may not exceed 256, as an index is one byte.
  for (const auto& [value, count] : counts) {
    size_t best = 0;
    for (size_t i = 1; i < palette.size(); ++i)
      if (distance2(value, palette[i]) < distance2(value, palette[best]))
        best = i;
    index[value] = static_cast<uint8_t>(best);
  }
  IndexedImage image;
  image.width = canvas.size();
  image.height = canvas.size();
  image.pixels.reserve(values.size());
  for (uint32_t value : values) image.pixels.push_back(index[value]);
  // A GIF colour table has a power of two entries, so 9 colours give 16; no pixel refers to the
  // spare ones.
  size_t entries = 1;
  while (entries < static_cast<size_t>(colours)) entries *= 2;
  image.palette.resize(entries);
  for (size_t i = 0; i < palette.size(); ++i)
    image.palette[i] = Rgb{static_cast<uint8_t>(palette[i] >> 16),
                           static_cast<uint8_t>(palette[i] >> 8),
                           static_cast<uint8_t>(palette[i])};
  return image;
}

}  // namespace

tilegrab::IndexedImage map_tile(int colours, int size) {
  // More coverage levels yield more blended colours for the larger palettes to hold.
  const int levels = colours <= 9 ? 1 : colours <= 32 ? 3 : 16;
  Canvas canvas(size, levels);
  // For sizes below 1000003 each pair of arguments has its own seed: 9 and 900 give 9000927.
  Random random(static_cast<uint64_t>(colours) * 1000003u +
                static_cast<uint64_t>(size));
  draw_ground(&canvas, &random);
  const long area = static_cast<long>(size) * size;
  for (int border = 0; border < 2; ++border)
    for (const auto& dash : dashes(wander(&random, size)))
      canvas.stroke(dash, 2.2f, kBorder);
  // A 900 tile gets 810000 / 45000 = 18 roads, every fourth of them major, beginning with the
  // first.
  for (long road = 0; road < std::max(4L, area / 45000); ++road) {
    bool major = road % 4 == 0;
    std::vector<Point> path = wander(&random, size);
    // The wider casing goes under the road and shows 1.25 pixels on either side of a major one, 1
    // pixel on a minor one.
    canvas.stroke(path, major ? 8.5f : 5.5f, kCasing);
    canvas.stroke(path, major ? 6.0f : 3.5f, major ? kMajorRoad : kMinorRoad);
  }
  for (long label = 0; label < area / 9000; ++label)
    draw_label(&canvas, &random);
  return quantize(canvas, colours);
}

}  // namespace bench
