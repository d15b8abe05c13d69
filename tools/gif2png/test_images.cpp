#include "tools/gif2png/test_images.h"

#include <gif_lib.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gif2png::fixtures {
namespace {

[[noreturn]] void broken_fixture(const std::string& what) {
  throw std::runtime_error("test fixture: " + what);
}

int write_memory(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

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
  ColorMapObject* map =
      GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (!map) broken_fixture("palette size must be a power of two");
  return map;
}

// The rows of an interlaced image in the order the file stores them.
std::vector<int> interlaced_order(int height) {
  std::vector<int> order;
  for (int y = 0; y < height; y += 8) order.push_back(y);
  for (int y = 4; y < height; y += 8) order.push_back(y);
  for (int y = 2; y < height; y += 4) order.push_back(y);
  for (int y = 1; y < height; y += 2) order.push_back(y);
  return order;
}

void put_frame(GifFileType* gif, const GifFrame& frame) {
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
  GifFreeMapObject(local);
  if (status == GIF_ERROR) broken_fixture("cannot write the image descriptor");
  std::vector<int> order;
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
  void put(unsigned code, int width) {
    accumulator_ |= code << filled_;
    filled_ += width;
    while (filled_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(accumulator_ & 0xff));
      accumulator_ >>= 8;
      filled_ -= 8;
    }
  }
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

void put16(std::vector<uint8_t>* out, int value) {
  out->push_back(static_cast<uint8_t>(value & 0xff));
  out->push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

struct PngSink {
  char message[200] = {};
  const std::vector<uint8_t>* data = nullptr;
  size_t position = 0;
};

void png_read_memory(png_structp png, png_bytep out, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (sink->data->size() - sink->position < length)
    png_error(png, "the PNG ends early");
  std::memcpy(out, sink->data->data() + sink->position, length);
  sink->position += length;
}

[[noreturn]] void png_on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void png_on_warning(png_structp, png_const_charp) {}

// Both run under libpng's longjmp error exit: nothing here needs a
// destructor.
bool png_read_header(png_structp png, png_infop info, png_uint_32* width,
                     png_uint_32* height, int* depth, int* type,
                     int* interlace) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, width, height, depth, type, interlace, nullptr,
               nullptr);
  png_set_packing(png);
  png_read_update_info(png, info);
  return true;
}

bool png_read_rows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

}  // namespace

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

std::vector<uint8_t> encode_gif(const GifLayout& layout) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_memory, &error);
  if (!gif) broken_fixture("cannot start giflib's encoder");
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = make_map(layout.global_palette);
  int bits = global ? bits_for(layout.global_palette.size()) : 8;
  int status = EGifPutScreenDesc(gif, layout.width, layout.height, bits,
                                 layout.background, global);
  GifFreeMapObject(global);
  if (status == GIF_ERROR) broken_fixture("cannot write the screen descriptor");
  for (const GifFrame& frame : layout.frames) put_frame(gif, frame);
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
  put16(&out, gif.width);
  put16(&out, gif.height);
  const bool table = !gif.palette.empty();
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
  put16(&out, 0);
  put16(&out, 0);
  put16(&out, gif.width);
  put16(&out, gif.height);
  out.push_back(gif.interlaced ? 0x40 : 0);

  // Literal codes only: a clear code before the string table would make
  // the codes one bit wider.
  const int code_size = std::max(gif.bits, 2);
  const unsigned clear = 1u << code_size;
  const int width = code_size + 1;
  const int literals_per_clear = (1 << code_size) - 2;
  BitPacker packer;
  int since_clear = literals_per_clear;
  for (const auto& row : gif.rows_in_file_order) {
    for (uint8_t pixel : row) {
      if (since_clear == literals_per_clear) {
        packer.put(clear, width);
        since_clear = 0;
      }
      packer.put(pixel, width);
      ++since_clear;
    }
  }
  packer.put(clear + 1, width);  // end of information
  std::vector<uint8_t> data = packer.finish();
  out.push_back(static_cast<uint8_t>(code_size));
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t length = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  out.push_back(0);
  out.push_back(0x3b);
  return out;
}

bool read_png(const std::vector<uint8_t>& png_data, PngContents* contents,
              std::string* error) {
  PngSink sink;
  sink.data = &png_data;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink,
                                           png_on_error, png_on_warning);
  if (!png) {
    *error = "cannot start libpng";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *error = "cannot start libpng";
    return false;
  }
  png_set_read_fn(png, &sink, png_read_memory);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool ok = png_read_header(png, info, &width, &height, &contents->bit_depth,
                            &contents->color_type, &contents->interlace);
  IndexedImage& image = contents->image;
  std::vector<png_bytep> rows;
  if (ok) {
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (png_uint_32 y = 0; y < height; ++y)
      rows.push_back(image.pixels.data() + static_cast<size_t>(y) * width);
    // After png_set_packing a row has one byte per pixel for palette
    // images, which is all this reader is meant for.
    ok = png_get_rowbytes(png, info) == width &&
         png_read_rows(png, info, rows.data());
    if (!ok && !sink.message[0])
      std::snprintf(sink.message, sizeof sink.message, "not a palette PNG");
  }
  if (ok) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) & PNG_INFO_PLTE)
      for (int i = 0; i < count; ++i)
        image.palette.push_back(
            Rgb{palette[i].red, palette[i].green, palette[i].blue});
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) & PNG_INFO_tRNS)
      contents->alpha.assign(alpha, alpha + alpha_count);
    for (size_t i = 0; i < contents->alpha.size(); ++i)
      if (contents->alpha[i] == 0) image.transparent = static_cast<int>(i);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) *error = sink.message;
  return ok;
}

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

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) broken_fixture("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()),
            static_cast<std::streamsize>(data.size()));
  if (!out) broken_fixture("cannot write " + path);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

ScratchDir::ScratchDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "gif2png-test.XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    broken_fixture("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // Tests take permissions away; give them back so that all can go.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, ignored);
  fs::permissions(path_, fs::perms::owner_all, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::names() const {
  std::vector<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    result.push_back(entry.path().filename().string());
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace gif2png::fixtures
