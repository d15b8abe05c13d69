#include "tools/calibrate/jpeg_writer.h"

#include <jpeglib.h>
#include <setjmp.h>

#include <cstdio>
#include <cstdlib>

namespace tilegrab {
namespace {

// Good enough for a map's lines and letters; the lower ones only when
// the image would not fit otherwise.
constexpr int kQualities[] = {85, 75, 60, 45, 30};

// libjpeg ends the process on an error unless its handler jumps back.
struct ErrorJump {
  jpeg_error_mgr manager;
  jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void jump_back(j_common_ptr info) {
  auto* jump = reinterpret_cast<ErrorJump*>(info->err);
  (*info->err->format_message)(info, jump->message);
  longjmp(jump->back, 1);
}

void keep_quiet(j_common_ptr, int) {}

// One encoding at `quality` into `buffer` (malloc'ed by libjpeg, freed
// by the caller); false with `message` filled on an error.  No C++
// object lives across the jump.
bool encode_at(const RgbImage& image, const PixelBox& box, int quality,
               unsigned char*& buffer, unsigned long& size, ErrorJump& jump) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&jump.manager);
  jump.manager.error_exit = jump_back;
  jump.manager.emit_message = keep_quiet;
  if (setjmp(jump.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(box.x1 - box.x0);
  info.image_height = JDIMENSION(box.y1 - box.y0);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // The exact integer transform: the same bytes on every platform.
  info.dct_method = JDCT_ISLOW;
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = size_t(image.width) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(
        image.rgb.data() + (size_t(box.y0) + info.next_scanline) * stride +
        size_t(box.x0) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool encode_jpeg(const RgbImage& image, const PixelBox& box, size_t max_bytes,
                 std::string& jpeg, std::string& reason) {
  for (int quality : kQualities) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ErrorJump jump;
    bool ok = encode_at(image, box, quality, buffer, size, jump);
    if (ok && size <= max_bytes)
      jpeg.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    if (!ok) {
      reason = std::string("JPEG encoder: ") + jump.message;
      return false;
    }
    if (size <= max_bytes) return true;
  }
  reason = "no JPEG quality makes a piece small enough";
  return false;
}

}  // namespace tilegrab
