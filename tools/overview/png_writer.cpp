#include "tools/overview/png_writer.h"

#include <png.h>

#include "tools/overview/png_errors.h"

namespace tilegrab {
namespace {

// An error comes back here through longjmp, so nothing in this function
// may need a destructor.
bool run_libpng(png_structp png, png_infop info, const Canvas& canvas) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()),
               static_cast<png_uint_32>(canvas.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y) {
    // libpng takes a non-const row but only reads it.
    auto* row = reinterpret_cast<const png_byte*>(canvas.row(y));
    png_write_row(png, const_cast<png_bytep>(row));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_png(const Canvas& canvas, std::FILE* file, std::string& error) {
  PngErrorText libpng_error;
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, &libpng_error, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "cannot start libpng";
    return false;
  }
  png_init_io(png, file);
  bool ok = run_libpng(png, info, canvas);
  png_destroy_write_struct(&png, &info);
  if (!ok) error = "cannot encode the PNG: " + png_error_message(libpng_error);
  return ok;
}

}  // namespace tilegrab
