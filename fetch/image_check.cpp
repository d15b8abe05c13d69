#include "fetch/image_check.h"

#include <cstddef>

namespace tilegrab {

namespace {

unsigned byte_at(std::string_view data, std::size_t at) {
  return static_cast<unsigned char>(data[at]);
}

// Passes a run of data sub-blocks and its terminator; false when the data
// ends first.
bool skip_sub_blocks(std::string_view gif, std::size_t& at) {
  while (at < gif.size()) {
    std::size_t length = byte_at(gif, at);
    ++at;
    if (length == 0) return true;
    at += length;
  }
  return false;
}

// Passes a colour table of `flags`' size, when the flags say there is one.
void skip_colour_table(unsigned flags, std::size_t& at) {
  if ((flags & 0x80U) != 0)
    at += std::size_t{3} * (std::size_t{2} << (flags & 7U));
}

constexpr std::size_t kScreenDescriptorEnd = 13;   // header and screen
constexpr std::size_t kImageDescriptorBytes = 10;  // separator included

}  // namespace

bool gif_is_whole(std::string_view gif) {
  if (gif.size() < kScreenDescriptorEnd ||
      (gif.substr(0, 6) != "GIF87a" && gif.substr(0, 6) != "GIF89a"))
    return false;
  std::size_t at = kScreenDescriptorEnd;
  skip_colour_table(byte_at(gif, 10), at);
  while (at < gif.size()) {
    switch (byte_at(gif, at)) {
      case 0x3B:  // the trailer: the last byte of a whole GIF
        return at + 1 == gif.size();
      case 0x21:  // an extension: its label, then sub-blocks
        at += 2;
        if (!skip_sub_blocks(gif, at)) return false;
        break;
      case 0x2C: {  // an image: descriptor, colours, code size, data
        if (at + kImageDescriptorBytes > gif.size()) return false;
        unsigned flags = byte_at(gif, at + 9);
        at += kImageDescriptorBytes;
        skip_colour_table(flags, at);
        ++at;  // the LZW minimum code size
        if (!skip_sub_blocks(gif, at)) return false;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

std::optional<PixelSize> png_size(std::string_view png) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (png.size() < kPngHeaderBytes || png.substr(0, 8) != kSignature ||
      png.substr(12, 4) != "IHDR")
    return std::nullopt;
  auto big_endian = [&](std::size_t at) {
    unsigned long long value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = (value << 8) | byte_at(png, at + i);
    return static_cast<long long>(value);
  };
  return PixelSize{big_endian(16), big_endian(20)};
}

}  // namespace tilegrab
