#include "tools/gif2png/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace gif2png {
namespace {

// Where libpng's output and its last error message go.
struct Sink {
  std::vector<uint8_t>* out = nullptr;
  bool out_of_memory = false;
  char message[200] = {};
};

void on_write(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
  }
  // libpng leaves through longjmp, which must not cross the handler.
  if (sink->out_of_memory) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

struct Settings {
  int bit_depth = 8;
  int level = Z_DEFAULT_COMPRESSION;
  int filters = PNG_FILTER_NONE;
};

// Runs libpng over the picture.  An error returns here through longjmp,
// so nothing in this function may need a destructor.
bool run_libpng(png_structp png, png_infop info, const IndexedImage& image,
                const png_color* palette, const png_byte* alpha,
                png_bytepp rows, Settings settings) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), settings.bit_depth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
  if (image.transparent >= 0)
    png_set_tRNS(png, info, alpha, image.transparent + 1, nullptr);
  png_set_compression_level(png, settings.level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);
  png_write_info(png, info);
  // The rows hold one index per byte; libpng packs them to the depth.
  png_set_packing(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

bool encode_once(const IndexedImage& image, Settings settings,
                 std::vector<uint8_t>* out, std::string* error) {
  std::vector<png_color> palette;
  for (const Rgb& c : image.palette)
    palette.push_back(png_color{c.red, c.green, c.blue});
  // Every index is opaque except the transparent one.
  std::vector<png_byte> alpha(
      image.transparent >= 0 ? static_cast<size_t>(image.transparent) + 1 : 0,
      255);
  if (!alpha.empty()) alpha.back() = 0;
  std::vector<png_bytep> rows;
  rows.reserve(static_cast<size_t>(image.height));
  // libpng takes non-const rows but only reads them.
  auto* pixels = const_cast<uint8_t*>(image.pixels.data());
  for (int y = 0; y < image.height; ++y)
    rows.push_back(pixels +
                   static_cast<size_t>(y) * static_cast<size_t>(image.width));

  Sink sink;
  sink.out = out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink,
                                            on_error, on_warning);
  if (!png) {
    *error = "cannot start libpng";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "cannot start libpng";
    return false;
  }
  png_set_write_fn(png, &sink, on_write, on_flush);
  out->clear();
  bool ok = run_libpng(png, info, image, palette.data(), alpha.data(),
                       rows.data(), settings);
  png_destroy_write_struct(&png, &info);
  if (!ok) *error = std::string("cannot encode the PNG: ") + sink.message;
  return ok;
}

}  // namespace

int png_bit_depth(size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

bool encode_png(const IndexedImage& image, Effort effort,
                std::vector<uint8_t>* png, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) *
                                 static_cast<size_t>(image.height) ||
      image.palette.empty() || image.palette.size() > 256 ||
      image.transparent >= static_cast<int>(image.palette.size()) ||
      *std::max_element(image.pixels.begin(), image.pixels.end()) >=
          image.palette.size()) {
    *error = "cannot encode the PNG: inconsistent image";
    return false;
  }
  Settings settings;
  settings.bit_depth = png_bit_depth(image.palette.size());
  if (effort == Effort::kNormal)
    return encode_once(image, settings, png, error);

  // Row filters seldom pay on palette images but sometimes do; try both
  // and keep the smaller file.
  settings.level = Z_BEST_COMPRESSION;
  if (!encode_once(image, settings, png, error)) return false;
  std::vector<uint8_t> filtered;
  settings.filters = PNG_ALL_FILTERS;
  if (!encode_once(image, settings, &filtered, error)) return false;
  if (filtered.size() < png->size()) png->swap(filtered);
  return true;
}

}  // namespace gif2png
