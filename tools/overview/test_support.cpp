/*
 * Makes PNG fixtures in two ways and reads pictures back for comparison. Pictures given as RGBA
 * pixels are first turned into the rows, palette and header values of the wanted layout, then
 * written by libpng. Handmade files are put together chunk by chunk without libpng, so their
 * header need not match their data. Failures in libpng's writer abort the test program, other
 * writing failures throw, and the reader returns false with a message.
 */
#include "tools/overview/test_support.h"

#include <gtest/gtest.h>

#include <png.h>
#include <stdlib.h>  // mkdtemp
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tilegrab::testing {
namespace {

// A fixture that libpng cannot write is a broken test: stop at once
// (an exception must not cross libpng's C frames).
[[noreturn]] void on_error(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng cannot write a fixture: %s\n", message);
  std::abort();
}

// Replaces libpng's default handler, which prints warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

// The defaults describe the plain palette layout; encode changes only what differs for the others.
struct Encoding {
  int colour_type = PNG_COLOR_TYPE_PALETTE;
  int bit_depth = 8;
  int interlace = PNG_INTERLACE_NONE;
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  std::vector<std::vector<png_byte>> rows;
};

Encoding encode(const Picture& picture, PngLayout layout) {
  Encoding e;
  std::vector<Rgba> colours;
  for (int y = 0; y < picture.height; ++y) {
    std::vector<png_byte> row;
    for (int x = 0; x < picture.width; ++x) {
      Rgba p = picture.at(x, y);
      switch (layout) {
        case PngLayout::kPalette:
        case PngLayout::kPaletteInterlaced: {
          // Palette entries are numbered by first appearance. Colours that differ only in alpha
          // get entries of their own, since the comparison covers all four channels.
          auto found = std::find(colours.begin(), colours.end(), p);
          if (found == colours.end()) found = colours.insert(colours.end(), p);
          // An index above 255 would wrap here, but the count check after the loops throws before
          // such rows can be used.
          row.push_back(static_cast<png_byte>(found - colours.begin()));
          break;
        }
        case PngLayout::kRgba:
          row.insert(row.end(), {p.red, p.green, p.blue, p.alpha});
          break;
        case PngLayout::kGrey16:
          // A 16-bit sample is two bytes, and repeating the byte multiplies it by 257: 255 becomes
          // 65535, full white, and 0 stays 0.
          row.insert(row.end(), {p.red, p.red});
          break;
      }
    }
    e.rows.push_back(row);
  }
  if (colours.size() > 256) throw std::runtime_error("too many colours");
  for (const Rgba& c : colours) {
    e.palette.push_back({c.red, c.green, c.blue});
    e.alpha.push_back(c.alpha);
  }
  // tRNS holds the palette's alpha up to its last entry below 255.
  while (!e.alpha.empty() && e.alpha.back() == 255) e.alpha.pop_back();
  if (layout == PngLayout::kPaletteInterlaced)
    e.interlace = PNG_INTERLACE_ADAM7;
  if (layout == PngLayout::kRgba) e.colour_type = PNG_COLOR_TYPE_RGBA;
  if (layout == PngLayout::kGrey16) {
    e.colour_type = PNG_COLOR_TYPE_GRAY;
    e.bit_depth = 16;
  }
  return e;
}

// PNG stores its numbers most significant byte first: 258 is written as 0, 0, 1, 2.
void put_u32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(value >> shift & 0xff));
}

// The length counts the body alone, while the checksum covers the type and the body.
std::string chunk(const char* type, const std::string& body) {
  std::string typed = std::string(type, 4) + body;
  std::string out;
  put_u32(out, static_cast<uint32_t>(body.size()));
  out += typed;
  put_u32(out, static_cast<uint32_t>(
                   ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                           static_cast<uInt>(typed.size()))));
  return out;
}

}  // namespace

std::string handmade_png(uint32_t width, uint32_t height, int bit_depth,
                         int colour_type, int interlace,
                         const std::string& idat) {
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  // The two zeros are the compression and filter methods, the only ones PNG defines; they bring
  // the header to its 13 bytes.
  header += {static_cast<char>(bit_depth), static_cast<char>(colour_type), 0, 0,
             static_cast<char>(interlace)};
  // The idat bytes go in as given: a caller who wants readable pixels must compress them first.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
         chunk("IDAT", idat) + chunk("IEND", "");
}

Picture solid(int width, int height, Rgba colour) {
  return {width, height, std::vector<Rgba>(size_t(width) * height, colour)};
}

Frame make_frame(const GeoRect& extent, int size) {
  Frame frame;
  std::string reason;
  // A failed EXPECT does not stop the test, so the frame is still returned as it stands.
  EXPECT_TRUE(Frame::make(extent, size, frame, reason)) << reason;
  return frame;
}

void write_png_file(const std::string& path, const Picture& picture,
                    PngLayout layout) {
  // Encoding comes before the file is opened, so a picture with too many colours throws without
  // creating or emptying a file.
  Encoding e = encode(picture, layout);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                            on_error, on_warning);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, e.bit_depth,
               e.colour_type, e.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (e.colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, e.palette.data(),
                 static_cast<int>(e.palette.size()));
    // An opaque picture has no alpha entries left after trimming, and so gets no tRNS chunk.
    if (!e.alpha.empty())
      png_set_tRNS(png, info, e.alpha.data(), static_cast<int>(e.alpha.size()),
                   nullptr);
  }
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // These pointers lead into e.rows, which must stay unchanged until the image is written.
  for (auto& row : e.rows) rows.push_back(row.data());
  // For an interlaced picture libpng goes over the full rows once for each Adam7 pass by itself.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what is still buffered, so a full disk may show only here.
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

bool read_rgb_file(const std::string& path, RgbPicture& picture,
                   std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  // The format must be set before PNG_IMAGE_SIZE, which counts bytes by it: three to a pixel here,
  // hence the division.
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.assign(PNG_IMAGE_SIZE(image) / 3, Rgb{});
  // libpng fills the vector directly, rows packed from the top, which relies on Rgb being exactly
  // three bytes.
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0,
                             nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

int count_around(const RgbPicture& picture, int x, int y, int radius,
                 Rgb colour) {
  int n = 0;
  for (int py = y - radius; py <= y + radius; ++py) {
    for (int px = x - radius; px <= x + radius; ++px) {
      // Places outside the picture are skipped: radius 1 around (0, 0) looks at no more than four
      // pixels.
      if (px >= 0 && py >= 0 && px < picture.width && py < picture.height &&
          picture.at(px, py) == colour)
        ++n;
    }
  }
  return n;
}

}  // namespace tilegrab::testing
