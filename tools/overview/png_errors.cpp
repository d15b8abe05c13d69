/*
 * Both callbacks copy libpng's message into the PngErrorText set as its error pointer, cut to 199
 * characters; the error one then jumps to the latest setjmp, after which png_error_message can put
 * the texts together.
 */
#include "tools/overview/png_errors.h"

#include <cstdio>

namespace tilegrab {

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->warning, sizeof error->warning, "%s", message);
}

std::string png_error_message(const PngErrorText& error) {
  std::string message = error.text;
  if (error.warning[0]) message += std::string(" (") + error.warning + ")";
  return message;
}

}  // namespace tilegrab
