#include "tools/gif2png/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace gif2png {
namespace {

// giflib pulls the file through this: the bytes are already in memory, so
// a short read can only mean that the file ends early.
struct MemoryInput {
  std::span<const uint8_t> data;
  size_t position = 0;
  bool ran_out = false;
};

int read_memory(GifFileType* gif, GifByteType* out, int wanted) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  if (wanted <= 0) return 0;
  size_t count = std::min(input->data.size() - input->position,
                          static_cast<size_t>(wanted));
  std::memcpy(out, input->data.data() + input->position, count);
  input->position += count;
  if (count < static_cast<size_t>(wanted)) input->ran_out = true;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// giflib names the part it failed to read rather than the short read, so
// running out of data is told apart here.
std::string describe_gif_error(int code, bool ran_out) {
  if (ran_out) return "truncated GIF: the file ends early; download it again";
  switch (code) {
    case D_GIF_ERR_NOT_GIF_FILE:
      return "not a GIF file";
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      return "truncated GIF: the image data ends early; download it again";
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return "out of memory while decoding the GIF";
    default:
      break;
  }
  const char* text = GifErrorString(code);
  return std::string("damaged GIF (") + (text ? text : "unknown error") +
         "); download it again";
}

bool fail(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

bool fail_gif(std::string* error, const GifFileType* gif) {
  const auto* input = static_cast<const MemoryInput*>(gif->UserData);
  return fail(error, describe_gif_error(gif->Error, input->ran_out));
}

std::vector<Rgb> to_palette(const ColorMapObject* map) {
  std::vector<Rgb> palette;
  if (!map) return palette;
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    palette.push_back(Rgb{c.Red, c.Green, c.Blue});
  }
  return palette;
}

// What the first image brings along, gathered while its records are read.
struct Frame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<Rgb> local_palette;
  int transparent = -1;
};

// Interlaced images store their rows in four passes: every 8th row from
// row 0, every 8th from row 4, every 4th from row 2, every 2nd from row 1.
// giflib hands out the rows in file order; each goes straight to its
// place on the screen.  giflib decodes no more than the rows asked for,
// so excess data cannot make it expand further, and after the last row it
// reads on to the image data's terminating block.
bool read_rows(GifFileType* gif, const Frame& frame, IndexedImage* image) {
  const size_t width = static_cast<size_t>(image->width);
  auto read_row = [&](int y) {
    uint8_t* row = image->pixels.data() +
                   static_cast<size_t>(frame.top + y) * width +
                   static_cast<size_t>(frame.left);
    return DGifGetLine(gif, row, frame.width) == GIF_OK;
  };
  if (!gif->Image.Interlace) {
    for (int y = 0; y < frame.height; ++y)
      if (!read_row(y)) return false;
    return true;
  }
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < frame.height; y += kStep[pass])
      if (!read_row(y)) return false;
  return true;
}

// Passes over the compressed data of an image that is not decoded.
bool skip_image_data(GifFileType* gif) {
  int code_size = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return false;
  while (block)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// Reads one extension.  A graphic control extension sets the transparent
// index of the image that follows it; a plain text extension consumes it.
bool read_extension(GifFileType* gif, int* transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE) {
    GraphicsControlBlock control;
    // A malformed control block is ignored, as viewers do.
    if (block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
      *transparent = control.TransparentColor;
  } else if (code == PLAINTEXT_EXT_FUNC_CODE) {
    *transparent = NO_TRANSPARENT_COLOR;
  }
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// The index for screen pixels the image does not cover.
uint8_t fill_index(const GifFileType* gif, const Frame& frame,
                   std::vector<Rgb>* palette) {
  if (frame.transparent >= 0) return static_cast<uint8_t>(frame.transparent);
  const ColorMapObject* global = gif->SColorMap;
  if (!global || gif->SBackGroundColor >= global->ColorCount) return 0;
  uint8_t background = static_cast<uint8_t>(gif->SBackGroundColor);
  if (frame.local_palette.empty()) return background;
  // The background index names a colour of the global table; find that
  // colour in the image's own table, or add it when there is room.
  const GifColorType& c = global->Colors[background];
  Rgb colour{c.Red, c.Green, c.Blue};
  auto found = std::find(palette->begin(), palette->end(), colour);
  if (found != palette->end())
    return static_cast<uint8_t>(found - palette->begin());
  if (palette->size() >= 256) return 0;
  palette->push_back(colour);
  return static_cast<uint8_t>(palette->size() - 1);
}

std::string size_text(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Whether a picture is beyond the limits; if so, says so in `error`.
bool too_large(int64_t width, int64_t height, std::string* error) {
  if (width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels)
    return false;
  *error = "image too large (" + size_text(width, height) +
           " pixels); at most " + std::to_string(kMaxSide) +
           " pixels a side and " + std::to_string(kMaxPixels) +
           " in all are converted";
  return true;
}

// Lays out the screen for the first image: its size, palette and the
// index of the pixels the image leaves bare.
bool prepare_screen(const GifFileType* gif, Frame* frame, IndexedImage* image,
                    std::string* error) {
  image->width = gif->SWidth;
  image->height = gif->SHeight;
  image->palette = frame->local_palette.empty() ? to_palette(gif->SColorMap)
                                                : frame->local_palette;
  if (image->palette.empty()) return fail(error, "the GIF has no colour table");
  image->transparent = frame->transparent;
  bool covered = frame->left == 0 && frame->top == 0 &&
                 frame->width == image->width && frame->height == image->height;
  uint8_t fill = covered ? 0 : fill_index(gif, *frame, &image->palette);
  image->pixels.assign(
      static_cast<size_t>(image->width) * static_cast<size_t>(image->height),
      fill);
  return true;
}

// A GIF may use indices beyond its colour table; a PNG may not.
void cover_every_index(IndexedImage* image) {
  int highest = std::max(image->transparent, 0);
  highest = std::max<int>(
      highest, *std::max_element(image->pixels.begin(), image->pixels.end()));
  if (static_cast<size_t>(highest) >= image->palette.size())
    image->palette.resize(static_cast<size_t>(highest) + 1);
}

// Reads the image descriptor's image: decodes it onto the screen when it
// is the first one, passes over it otherwise.
bool read_image(GifFileType* gif, int transparent, bool first,
                IndexedImage* image, std::string* error) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return fail_gif(error, gif);
  const GifImageDesc& desc = gif->Image;
  if (!first || desc.Width <= 0 || desc.Height <= 0) {
    if (!skip_image_data(gif)) return fail_gif(error, gif);
    return true;
  }
  if (too_large(desc.Width, desc.Height, error)) return false;
  if (int64_t{desc.Left} + desc.Width > gif->SWidth ||
      int64_t{desc.Top} + desc.Height > gif->SHeight)
    return fail(error, "damaged GIF: its image (" +
                           size_text(desc.Width, desc.Height) + " at " +
                           std::to_string(desc.Left) + ", " +
                           std::to_string(desc.Top) + ") lies outside its " +
                           size_text(gif->SWidth, gif->SHeight) +
                           " screen; download it again");
  Frame frame;
  frame.left = desc.Left;
  frame.top = desc.Top;
  frame.width = desc.Width;
  frame.height = desc.Height;
  frame.transparent = transparent;
  frame.local_palette = to_palette(desc.ColorMap);
  if (!prepare_screen(gif, &frame, image, error)) return false;
  if (!read_rows(gif, frame, image)) return fail_gif(error, gif);
  cover_every_index(image);
  return true;
}

}  // namespace

bool decode_gif(std::span<const uint8_t> data, IndexedImage* image,
                std::string* error) {
  // giflib asks for the signature and screen descriptor in one read and
  // cannot tell a short file from a foreign one.
  if (data.size() < 3 || std::memcmp(data.data(), "GIF", 3) != 0)
    return fail(error, "not a GIF file");
  MemoryInput input{data};
  int code = 0;
  GifHandle gif(DGifOpen(&input, read_memory, &code));
  if (!gif) return fail(error, describe_gif_error(code, input.ran_out));
  if (too_large(gif->SWidth, gif->SHeight, error)) return false;

  *image = IndexedImage{};
  bool have_image = false;
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      // Once the first image is whole, a file that ends before its
      // trailer has lost nothing that is shown.
      if (have_image && input.ran_out) break;
      return fail_gif(error, gif.get());
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    bool read = true;
    if (type == EXTENSION_RECORD_TYPE) {
      read = read_extension(gif.get(), &transparent);
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (!read_image(gif.get(), transparent, !have_image, image, error)) {
        if (have_image && input.ran_out) break;
        return false;
      }
      have_image = have_image || !image->pixels.empty();
      transparent = NO_TRANSPARENT_COLOR;
    } else {
      return fail(error, describe_gif_error(D_GIF_ERR_WRONG_RECORD, false));
    }
    if (!read) {
      if (have_image && input.ran_out) break;
      return fail_gif(error, gif.get());
    }
  }
  if (!have_image) return fail(error, "the GIF holds no image");
  return true;
}

}  // namespace gif2png
