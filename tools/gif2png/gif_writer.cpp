/*
 * Builds GIF files in memory by two routes. encode_gif passes a layout through giflib, whose
 * output callback appends to the returned vector; a single image is first wrapped as a one-frame
 * layout. pack_gif writes the blocks itself: LZW codes, either a literal per pixel or a list the
 * caller supplies, are packed into bytes and then cut into sub-blocks. A giflib error is thrown as
 * std::runtime_error, so no partial file is returned.
 */
#include "tools/gif2png/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tilegrab::testing {
namespace {

[[noreturn]] void broken_fixture(const std::string& what) {
  throw std::runtime_error("GIF writer: " + what);
}

// UserData is the vector encode_gif gave to EGifOpen. giflib takes a count other than `length` as
// a failed write.
int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// The smallest width, at least 1, whose power of two covers `colours`: 5 gives 3, 16 gives 4, and
// 0 or 1 gives 1.
int bits_for(size_t colours) {
  int bits = 1;
  while ((size_t{1} << bits) < colours) ++bits;
  return bits;
}

// giflib's colour map for `palette`, or none; the caller frees it.
ColorMapObject* make_map(const std::vector<Rgb>& palette) {
  if (palette.empty()) return nullptr;
  std::vector<GifColorType> colours;
  colours.reserve(palette.size());
  for (const Rgb& c : palette)
    colours.push_back(GifColorType{c.red, c.green, c.blue});
  // giflib copies the colours, so the vector may go; it returns null for a count that is not a
  // power of two.
  ColorMapObject* map =
      GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (!map) broken_fixture("palette size must be a power of two");
  return map;
}

// The rows of an interlaced image in the order the file stores them.
std::vector<int> interlaced_order(int height) {
  // A height of 10 gives 0 8, then 4, then 2 6, then 1 3 5 7 9.
  std::vector<int> order;
  for (int y = 0; y < height; y += 8) order.push_back(y);
  for (int y = 4; y < height; y += 8) order.push_back(y);
  for (int y = 2; y < height; y += 4) order.push_back(y);
  for (int y = 1; y < height; y += 2) order.push_back(y);
  return order;
}

void put_frame(GifFileType* gif, const GifFrame& frame) {
  // A graphic control block applies to the image after it, so it must precede the descriptor.
  if (frame.transparent >= 0) {
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0,
                                 frame.transparent};
    GifByteType block[4];
    size_t length = EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                         block) == GIF_ERROR)
      broken_fixture("cannot write the graphic control block");
  }
  ColorMapObject* local = make_map(frame.local_palette);
  int status = EGifPutImageDesc(gif, frame.left, frame.top, frame.width,
                                frame.height, frame.interlaced, local);
  // giflib keeps its own copy of the map; freeing ours before the check means a throw does not
  // leak it.
  GifFreeMapObject(local);
  if (status == GIF_ERROR) broken_fixture("cannot write the image descriptor");
  std::vector<int> order;
  // giflib writes lines in the order it gets them: the interlaced flag alone rearranges nothing.
  if (frame.interlaced) {
    order = interlaced_order(frame.height);
  } else {
    for (int y = 0; y < frame.height; ++y) order.push_back(y);
  }
  const size_t width = static_cast<size_t>(frame.width);
  for (int y : order) {
    auto start = frame.pixels.begin() +
                 static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * width);
    // giflib masks the line in place, so it gets a copy.
    std::vector<GifPixelType> line(start, start + frame.width);
    if (EGifPutLine(gif, line.data(), frame.width) == GIF_ERROR)
      broken_fixture("cannot write an image line");
  }
}

// Collects bits from the least significant end, as GIF's LZW stream does.
class BitPacker {
 public:
  // `code` must fit in `width` bits, or its excess runs into the next code. At most 7 bits stay
  // behind between calls. Putting 4, 1 and 5 at 3 bits each makes 0x14c: the byte 0x4c goes out
  // and one bit, a 1, waits.
  void put(unsigned code, int width) {
    accumulator_ |= code << filled_;
    filled_ += width;
    while (filled_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(accumulator_ & 0xff));
      accumulator_ >>= 8;
      filled_ -= 8;
    }
  }
  // Call once, after the last code: the partial byte stays in the accumulator, and a second call
  // would append it again.
  std::vector<uint8_t> finish() {
    if (filled_ > 0)
      bytes_.push_back(static_cast<uint8_t>(accumulator_ & 0xff));
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  unsigned accumulator_ = 0;
  int filled_ = 0;
};

// Every pixel as a literal code.  The decoder adds a string to its table
// for every code but the first after a clear, and reads codes a bit wider
// once the table outgrows them: unless the table is to fill up, a clear
// code comes before the literals would grow wider.
void put_literals(const PackedGif& gif, int code_size, BitPacker& packer) {
  const unsigned clear = 1u << code_size;
  const int narrowest = code_size + 1;
  int width = narrowest;
  // `next` follows the decoder's table, whose first free entry comes after the clear and end
  // codes. For code size 2 it starts at 6 with 3-bit codes: the first literal leaves it there, the
  // second makes it 7, and a clear then goes out before the third, which would make it 8 and widen
  // the codes.
  unsigned next = clear + 2;
  bool first = true;
  auto put = [&](unsigned code) {
    packer.put(code, width);
    if (code == clear) {
      width = narrowest;
      next = clear + 2;
      first = true;
      return;
    }
    if (!first && next < 4096) ++next;
    first = false;
    // The width changes only after the code that fills the table has gone out, in step with the
    // decoder, and stops at 12 bits.
    if (next >= (1u << width) && width < 12) ++width;
  };
  put(clear);
  for (const auto& row : gif.rows_in_file_order) {
    for (uint8_t pixel : row) {
      if (!gif.one_clear && !first && next + 1 >= (1u << width)) put(clear);
      put(pixel);
    }
  }
  put(clear + 1);  // end of information
}

void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xff));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

}  // namespace

std::vector<uint8_t> encode_gif(const GifLayout& layout) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_memory, &error);
  if (!gif) broken_fixture("cannot start giflib's encoder");
  // Must come before the screen descriptor, since that call also writes the version header.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = make_map(layout.global_palette);
  int bits = global ? bits_for(layout.global_palette.size()) : 8;
  int status = EGifPutScreenDesc(gif, layout.width, layout.height, bits,
                                 layout.background, global);
  GifFreeMapObject(global);
  if (status == GIF_ERROR) broken_fixture("cannot write the screen descriptor");
  for (const GifFrame& frame : layout.frames) put_frame(gif, frame);
  // Closing writes the trailer through write_memory, so `out` is complete only after this.
  if (EGifCloseFile(gif, &error) == GIF_ERROR)
    broken_fixture("cannot finish the GIF");
  return out;
}

std::vector<uint8_t> encode_gif(const IndexedImage& image, bool interlaced) {
  GifLayout layout;
  layout.width = image.width;
  layout.height = image.height;
  layout.global_palette = image.palette;
  GifFrame frame;
  frame.width = image.width;
  frame.height = image.height;
  frame.pixels = image.pixels;
  frame.interlaced = interlaced;
  frame.transparent = image.transparent;
  layout.frames.push_back(frame);
  return encode_gif(layout);
}

std::vector<uint8_t> pack_gif(const PackedGif& gif) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, gif.width);
  put16(out, gif.height);
  const bool table = !gif.palette.empty();
  // The field n stands for 2^(n+1) entries: 16 colours give 3, and the flag byte becomes 0xb3.
  const int size_field = bits_for(gif.palette.size()) - 1;
  out.push_back(
      static_cast<uint8_t>(table ? 0x80 | (size_field << 4) | size_field : 0));
  out.push_back(0);  // background
  out.push_back(0);  // aspect ratio
  for (const Rgb& c : gif.palette) {
    out.push_back(c.red);
    out.push_back(c.green);
    out.push_back(c.blue);
  }
  if (gif.transparent >= 0) {
    const uint8_t control[] = {
        0x21, 0xf9, 4, 1, 0, 0, static_cast<uint8_t>(gif.transparent), 0};
    out.insert(out.end(), std::begin(control), std::end(control));
  }
  out.push_back(0x2c);
  put16(out, 0);
  put16(out, 0);
  put16(out, gif.width);
  put16(out, gif.height);
  out.push_back(gif.interlaced ? 0x40 : 0);

  // GIF's smallest LZW code size is 2, so literals of a 1-bit image are raised to it; a supplied
  // list keeps `bits` unchanged.
  const int code_size = gif.codes.empty() ? std::max(gif.bits, 2) : gif.bits;
  BitPacker packer;
  if (gif.codes.empty()) {
    put_literals(gif, code_size, packer);
  } else {
    // No clear or end code is added here; the list has to bring its own.
    for (const LzwCode& c : gif.codes) packer.put(c.code, c.width);
  }
  std::vector<uint8_t> data = packer.finish();
  out.push_back(static_cast<uint8_t>(code_size));
  // A sub-block's length is one byte, so 600 bytes go out as 255, 255 and 90.
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t length = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  // An empty sub-block ends the image data; the trailer byte then ends the file.
  out.push_back(0);
  out.push_back(0x3b);
  return out;
}

}  // namespace tilegrab::testing
