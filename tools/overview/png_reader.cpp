/*
 * Decodes a PNG with libpng and hands its rows to a RowSink. read_png owns the libpng structs and
 * frees them once read_with is done; read_with settles the layout first, checks it, calls
 * sink.begin, and only then reads pixels, through one row buffer or, if interlaced, a full
 * picture. Each helper that calls libpng sets its own setjmp, since the jump must land in a
 * function that has not returned.
 */
#include "tools/overview/png_reader.h"

#include <png.h>

#include <new>
#include <vector>

#include "tools/overview/png_errors.h"

namespace tilegrab {
namespace {

constexpr size_t kMaxChunkBytes = 8 << 20;  // text and other extra chunks

struct Layout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  size_t row_bytes = 0;
  int channels = 0;
  int bit_depth = 0;
  bool interlaced = false;
};

// An error comes back here through longjmp, so nothing in the functions
// that call libpng may need a destructor.
bool read_layout(png_structp png, png_infop info, Layout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  // The limits must be in place before png_read_info, which checks the header against them.
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  // Palette, grey and low bit depths to 8-bit RGB, tRNS to alpha, and
  // full opacity where the PNG has no alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // The call returns the number of passes: 7 for an interlaced PNG, else 1.
  layout.interlaced = png_set_interlace_handling(png) > 1;
  // After this update the getters below describe the converted rows: 13 pixels across give 52
  // bytes, even from a palette.
  png_read_update_info(png, info);
  layout.width = png_get_image_width(png, info);
  layout.height = png_get_image_height(png, info);
  layout.row_bytes = png_get_rowbytes(png, info);
  layout.channels = png_get_channels(png, info);
  layout.bit_depth = png_get_bit_depth(png, info);
  return true;
}

bool read_rows_one_by_one(png_structp png, png_bytep row, png_uint_32 height,
                          RowSink& sink) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, row, nullptr);
    sink.row(row);
  }
  return true;
}

bool read_whole(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool fail(std::string& error, const std::string& what) {
  error = "cannot read the PNG: " + what;
  return false;
}

bool read_with(png_structp png, png_infop info, PngErrorText& libpng_error,
               RowSink& sink, std::string& error) {
  Layout layout;
  if (!read_layout(png, info, layout))
    return fail(error, png_error_message(libpng_error));
  // Sinks step four bytes per pixel, so a narrower layout would send them past the end of the row.
  if (layout.channels != 4 || layout.bit_depth != 8 ||
      layout.row_bytes != size_t{layout.width} * 4)
    return fail(error, "its colours do not read as 8-bit RGBA");
  int width = static_cast<int>(layout.width);
  int height = static_cast<int>(layout.height);
  if (!layout.interlaced) {
    if (!sink.begin(width, height, error)) return false;
    // Held here, not in the function that calls setjmp, so that a longjmp skips no destructor.
    std::vector<png_byte> row(layout.row_bytes);
    if (!read_rows_one_by_one(png, row.data(), layout.height, sink))
      return fail(error, png_error_message(libpng_error));
    return true;
  }
  if (int64_t{width} * height > kMaxInterlacedPixels)
    return fail(error, "interlaced and too large to read");
  if (!sink.begin(width, height, error)) return false;
  std::vector<png_byte> pixels(layout.row_bytes * layout.height);
  std::vector<png_bytep> rows(layout.height);
  for (png_uint_32 y = 0; y < layout.height; ++y)
    rows[y] = pixels.data() + y * layout.row_bytes;
  if (!read_whole(png, rows.data()))
    return fail(error, png_error_message(libpng_error));
  // The sink gets rows only once all passes are decoded, so a fault before this leaves it with
  // begin alone.
  for (png_bytep row : rows) sink.row(row);
  return true;
}

}  // namespace

bool read_png(std::FILE* file, RowSink& sink, std::string& error) {
  PngErrorText libpng_error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &libpng_error,
                                           on_png_error, on_png_warning);
  if (!png) return fail(error, "cannot start libpng");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail(error, "cannot start libpng");
  }
  png_init_io(png, file);
  bool ok = false;
  // The buffers may fail to allocate; with that caught here, the structs are still destroyed
  // below.
  try {
    ok = read_with(png, info, libpng_error, sink, error);
  } catch (const std::bad_alloc&) {
    ok = fail(error, "out of memory");
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

}  // namespace tilegrab
