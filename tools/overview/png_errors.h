// How the PNG reader and writer take libpng's errors: the message is
// kept and libpng leaves through longjmp to the setjmp of the call.
#pragma once

#include <png.h>

#include <string>

namespace tilegrab {

// Handed to libpng as its error pointer.
struct PngErrorText {
  char text[200] = {};
  char warning[200] = {};  // the last one
};

// libpng's error message, with its last warning, which often says more
// ("Invalid IHDR data (Image width exceeds user limit in IHDR)").
std::string png_error_message(const PngErrorText& error);

[[noreturn]] void on_png_error(png_structp png, png_const_charp message);

// Warnings (a bad CRC in an extra chunk, say) do not stop the work;
// the last is kept.
void on_png_warning(png_structp png, png_const_charp message);

}  // namespace tilegrab
