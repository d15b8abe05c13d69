/*
 * Measures the formatted text with one vsnprintf pass and writes it with a second; the decimal
 * formatter builds on this.
 */
#include "base/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace tilegrab {

std::string text_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up `args`, so the writing pass needs a copy made beforehand.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    // One more byte for the terminator vsnprintf insists on writing.
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  return text;
}

std::string fixed_decimals(double value, int decimals) {
  std::string text = text_format("%.*f", decimals, value);
  // "-0.0000" loses its sign; "-0.0001" and "-inf" hold another character and keep it.
  if (text.starts_with('-') &&
      text.find_first_not_of("0.", 1) == std::string::npos)
    text.erase(0, 1);
  return text;
}

}  // namespace tilegrab
