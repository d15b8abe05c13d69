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
  std::vector<uint8_t> pixels;
  std::vector<Rgb> local_palette;
  int transparent = -1;
};

// Interlaced images store their rows in four passes: every 8th row from
// row 0, every 8th from row 4, every 4th from row 2, every 2nd from row 1.
// giflib hands out the rows in file order, so they are put in place here.
bool read_rows(GifFileType* gif, Frame* frame) {
  const size_t width = static_cast<size_t>(frame->width);
  auto read_row = [&](int y) {
    return DGifGetLine(gif,
                       frame->pixels.data() + static_cast<size_t>(y) * width,
                       frame->width) == GIF_OK;
  };
  if (!gif->Image.Interlace) {
    for (int y = 0; y < frame->height; ++y)
      if (!read_row(y)) return false;
    return true;
  }
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < frame->height; y += kStep[pass])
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

bool compose(const GifFileType* gif, const Frame& frame, IndexedImage* image,
             std::string* error) {
  image->width = std::max(gif->SWidth, frame.left + frame.width);
  image->height = std::max(gif->SHeight, frame.top + frame.height);
  if (image->width <= 0 || image->height <= 0)
    return fail(error, "the GIF's image has no pixels");
  image->palette = frame.local_palette.empty() ? to_palette(gif->SColorMap)
                                               : frame.local_palette;
  if (image->palette.empty()) return fail(error, "the GIF has no colour table");
  image->transparent = frame.transparent;

  const size_t width = static_cast<size_t>(image->width);
  uint8_t fill = 0;
  bool covered = frame.left == 0 && frame.top == 0 &&
                 frame.width == image->width && frame.height == image->height;
  if (!covered) fill = fill_index(gif, frame, &image->palette);
  image->pixels.assign(width * static_cast<size_t>(image->height), fill);
  for (int y = 0; y < frame.height; ++y) {
    auto row =
        frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
    std::copy(
        row, row + frame.width,
        image->pixels.begin() + static_cast<std::ptrdiff_t>(
                                    static_cast<size_t>(frame.top + y) * width +
                                    static_cast<size_t>(frame.left)));
  }

  // A GIF may use indices beyond its colour table; a PNG may not.
  int highest = std::max(image->transparent, 0);
  if (!image->pixels.empty())
    highest = std::max<int>(
        highest, *std::max_element(image->pixels.begin(), image->pixels.end()));
  if (static_cast<size_t>(highest) >= image->palette.size())
    image->palette.resize(static_cast<size_t>(highest) + 1);
  return true;
}

// Reads the image descriptor's image: decodes it when it is the first one,
// passes over it otherwise.
bool read_image(GifFileType* gif, int transparent, bool first, Frame* frame,
                std::string* error) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return fail_gif(error, gif);
  const GifImageDesc& desc = gif->Image;
  if (!first || desc.Width <= 0 || desc.Height <= 0) {
    if (!skip_image_data(gif)) return fail_gif(error, gif);
    return true;
  }
  size_t screen_width =
      static_cast<size_t>(std::max(gif->SWidth, desc.Left + desc.Width));
  size_t screen_height =
      static_cast<size_t>(std::max(gif->SHeight, desc.Top + desc.Height));
  if (screen_width * screen_height > kMaxPixels)
    return fail(error, "image too large (" + std::to_string(screen_width) +
                           " x " + std::to_string(screen_height) +
                           " pixels); at most " + std::to_string(kMaxPixels) +
                           " pixels are converted");
  frame->left = desc.Left;
  frame->top = desc.Top;
  frame->width = desc.Width;
  frame->height = desc.Height;
  frame->transparent = transparent;
  frame->local_palette = to_palette(desc.ColorMap);
  frame->pixels.assign(
      static_cast<size_t>(desc.Width) * static_cast<size_t>(desc.Height), 0);
  if (!read_rows(gif, frame)) return fail_gif(error, gif);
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

  Frame frame;
  bool have_image = false;
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
      return fail_gif(error, gif.get());
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!read_extension(gif.get(), &transparent))
        return fail_gif(error, gif.get());
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      bool first = !have_image;
      if (!read_image(gif.get(), transparent, first, &frame, error))
        return false;
      have_image = have_image || frame.width > 0;
      transparent = NO_TRANSPARENT_COLOR;
    } else {
      return fail(error, describe_gif_error(D_GIF_ERR_WRONG_RECORD, false));
    }
  }
  if (!have_image) return fail(error, "the GIF holds no image");
  return compose(gif.get(), frame, image, error);
}

}  // namespace gif2png
