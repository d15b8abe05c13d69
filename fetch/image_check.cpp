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
// GIF headers looked at after the first, from the end.
constexpr int kLaterHeadersLooked = 8;

// True when `gif`'s blocks run from a GIF header to a trailer that is its
// last byte.
bool blocks_end_at_the_trailer(std::string_view gif) {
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

}  // namespace

bool gif_is_whole(std::string_view gif) {
  if (!blocks_end_at_the_trailer(gif)) return false;
  // A try of wget's after a broken one writes the whole image again
  // behind the broken start.  The broken start's last block may reach into
  // the whole image, meet one of its blocks and run on with them to its
  // trailer, so the blocks alone may not show the join; the whole image
  // at its end does.  Being the last answer, its header is among the last
  // ones the file holds: only a few are looked at, from the end, so that a
  // file full of headers costs a few walks through it and no more.
  std::size_t at = gif.size();
  for (int looked = 0; looked < kLaterHeadersLooked; ++looked) {
    at = gif.rfind("GIF8", at - 1);
    if (at == 0 || at == std::string_view::npos) break;
    if (blocks_end_at_the_trailer(gif.substr(at))) return false;
  }
  return true;
}

}  // namespace tilegrab
