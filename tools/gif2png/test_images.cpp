/*
 * Builds a synthetic picture, reads PNGs from memory through libpng, compares indexed images and
 * moves whole files to and from the disk, all for tests. When a PNG is read, libpng pulls its
 * bytes out of a PngSink by callback, and an error comes back by longjmp with its text left in the
 * same sink. One comparison wants equal indices and palettes, the other only equal looks, so that
 * a reordered palette passes. The PNG reader reports failure through its result, whereas the file
 * helpers throw.
 */
#include "tools/gif2png/test_images.h"

#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tilegrab::testing {
namespace {

[[noreturn]] void broken_fixture(const std::string& what) {
  throw std::runtime_error("test fixture: " + what);
}

// Shared by both callbacks, as libpng's I/O pointer and as its error pointer. `data` is borrowed
// and must outlive the read; `position` never passes its end.
struct PngSink {
  char message[200] = {};
  const std::vector<uint8_t>* data = nullptr;
  size_t position = 0;
};

void png_read_memory(png_structp png, png_bytep out, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  // As `position` stays within the data, the subtraction cannot wrap. With 10 bytes, 8 of them
  // read, a request for 4 finds 2 left and fails; png_error does not return, so nothing is copied.
  if (sink->data->size() - sink->position < length)
    png_error(png, "the PNG ends early");
  std::memcpy(out, sink->data->data() + sink->position, length);
  sink->position += length;
}

// libpng requires that an error handler does not return. The text is copied into the sink, cut to
// 199 characters, because the jump abandons the frames that may own it.
[[noreturn]] void png_on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

// Given to libpng in place of its default handler, which prints warnings to stderr.
void png_on_warning(png_structp, png_const_charp) {}

// Both run under libpng's longjmp error exit: nothing here needs a
// destructor.
bool png_read_header(png_structp png, png_infop info, png_uint_32& width,
                     png_uint_32& height, int& depth, int& type,
                     int& interlace) {
  // setjmp gives 0 when called and non-zero when png_on_error jumps back here. A jump target lasts
  // only as long as the function that set it, so png_read_rows sets its own.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // Asked before the update below, so that `depth` is the file's own 1, 2, 4 or 8 and not the 8
  // bits of the unpacked rows.
  png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr,
               nullptr);
  // Unpacking leaves the values unscaled, so index 3 stays 3. The update must follow for
  // png_get_rowbytes to count unpacked bytes: a row of 23 pixels at 2 bits is 6 bytes packed and
  // 23 after it.
  png_set_packing(png);
  png_read_update_info(png, info);
  return true;
}

bool png_read_rows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on through the closing chunk, so a file cut short after its pixels fails too.
  png_read_end(png, info);
  return true;
}

}  // namespace

// `bits` may be at most 8, since indices are bytes. The red values alone make the palette entries
// distinct. With 3 bits, pixel (4, 6) is 28 + 78 + 1 * 1 = 107, and 107 % 8 gives index 3.
IndexedImage pattern(int width, int height, int bits) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  const int colours = 1 << bits;
  for (int i = 0; i < colours; ++i)
    image.palette.push_back(Rgb{static_cast<uint8_t>(i),
                                static_cast<uint8_t>(255 - i),
                                static_cast<uint8_t>((i * 37) % 256)});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(
          static_cast<uint8_t>((x * 7 + y * 13 + (x / 3) * (y / 5)) % colours));
  return image;
}

// `contents` should come in fresh: palette entries are appended, and the transparent index is set
// but never cleared. On failure it may be partly filled.
bool read_png(const std::vector<uint8_t>& png_data, PngContents& contents,
              std::string& error) {
  PngSink sink;
  sink.data = &png_data;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink,
                                           png_on_error, png_on_warning);
  if (!png) {
    error = "cannot start libpng";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "cannot start libpng";
    return false;
  }
  png_set_read_fn(png, &sink, png_read_memory);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool ok = png_read_header(png, info, width, height, contents.bit_depth,
                            contents.color_type, contents.interlace);
  IndexedImage& image = contents.image;
  std::vector<png_bytep> rows;
  if (ok) {
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // Sized in full before the row pointers are taken: libpng writes straight into this buffer,
    // and a later reallocation would leave them dangling.
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (png_uint_32 y = 0; y < height; ++y)
      rows.push_back(image.pixels.data() + static_cast<size_t>(y) * width);
    // After png_set_packing a row has one byte per pixel for palette
    // images, which is all this reader is meant for.
    ok = png_get_rowbytes(png, info) == width &&
         png_read_rows(png, info, rows.data());
    // A row of the wrong length stops the read without a libpng error, so the message is still
    // empty. An RGB image 23 pixels wide has rows of 69 bytes and ends here.
    if (!ok && !sink.message[0])
      std::snprintf(sink.message, sizeof sink.message, "not a palette PNG");
  }
  if (ok) {
    // The palette and alpha arrays belong to libpng and go with the read struct, so both are
    // copied before it is destroyed.
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) & PNG_INFO_PLTE)
      for (int i = 0; i < count; ++i)
        image.palette.push_back(
            Rgb{palette[i].red, palette[i].green, palette[i].blue});
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) & PNG_INFO_tRNS)
      contents.alpha.assign(alpha, alpha + alpha_count);
    // tRNS may be shorter than the palette; indices beyond it are opaque. Entries 255, 255, 0 make
    // index 2 transparent, and if several are 0 the last one wins.
    for (size_t i = 0; i < contents.alpha.size(); ++i)
      if (contents.alpha[i] == 0) image.transparent = static_cast<int>(i);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) error = sink.message;
  return ok;
}

// Checks run from the size to the transparent index and stop at the first mismatch. The size comes
// first because the pixel loops walk both images by the dimensions of `actual`.
std::string first_difference(const IndexedImage& actual,
                             const IndexedImage& expected) {
  auto size = [](const IndexedImage& image) {
    return std::to_string(image.width) + " x " + std::to_string(image.height);
  };
  if (actual.width != expected.width || actual.height != expected.height)
    return "size " + size(actual) + " instead of " + size(expected);
  if (actual.pixels.size() != expected.pixels.size())
    return "pixel buffer does not match the size";
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x)
      if (actual.at(x, y) != expected.at(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
               ") is " + std::to_string(actual.at(x, y)) + " instead of " +
               std::to_string(expected.at(x, y));
  // The counts must agree before the loop below indexes both palettes with the same `i`.
  if (actual.palette.size() != expected.palette.size())
    return std::to_string(actual.palette.size()) +
           " palette entries instead of " +
           std::to_string(expected.palette.size());
  for (size_t i = 0; i < actual.palette.size(); ++i)
    if (!(actual.palette[i] == expected.palette[i]))
      return "palette entry " + std::to_string(i) + " differs";
  if (actual.transparent != expected.transparent)
    return "transparent index " + std::to_string(actual.transparent) +
           " instead of " + std::to_string(expected.transparent);
  return "";
}

// Each pixel must index an entry of its own image's palette, as the lookup is unchecked.
std::string first_colour_difference(const IndexedImage& actual,
                                    const IndexedImage& expected) {
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.pixels.size() != expected.pixels.size())
    return "another size";
  // A transparent pixel is told by its transparency, then its colour.
  auto shown = [](const IndexedImage& image, size_t i) {
    // Transparency goes in bit 24, above the three colour bytes: colour 7, 8, 9 gives 0x01070809
    // when transparent and 0x00070809 when opaque. An image with no transparent index has -1
    // there, which no byte equals.
    uint8_t index = image.pixels[i];
    const Rgb& c = image.palette[index];
    return uint32_t{index == image.transparent} << 24 | uint32_t{c.red} << 16 |
           uint32_t{c.green} << 8 | c.blue;
  };
  // The position is turned back into x and y for the message: in a width of 23, pixel 50 is 4, 2.
  for (size_t i = 0; i < actual.pixels.size(); ++i)
    if (shown(actual, i) != shown(expected, i))
      return "pixel " + std::to_string(i % static_cast<size_t>(actual.width)) +
             ", " + std::to_string(i / static_cast<size_t>(actual.width)) +
             " looks different";
  return "";
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) broken_fixture("cannot read " + path);
  // istreambuf_iterator takes the bytes raw, where istream_iterator would skip whitespace. An
  // empty file gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()),
            static_cast<std::streamsize>(data.size()));
  // A failed open leaves the stream in a failed state, so this check covers it as well.
  if (!out) broken_fixture("cannot write " + path);
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace tilegrab::testing
