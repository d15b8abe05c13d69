#include "tools/mappage/reduced_copies.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "tools/companion/files.h"
#include "tools/overview/png_reader.h"
#include "tools/overview/png_writer.h"
#include "tools/overview/raster.h"
#include "tools/overview/reducer.h"

namespace tilegrab {
namespace {

// What a tile's transparent pixels are laid over: the page's own ground.
constexpr Rgb kGround{224, 224, 224};

// Decodes the tile into a canvas of the copy's size as its rows come.
class CopySink : public RowSink {
 public:
  bool begin(int width, int height, std::string& error) override {
    canvas_ = Canvas(reduced_side(width), reduced_side(height), kGround);
    reducer_.emplace(canvas_,
                     PixelRect{0, 0, canvas_.width(), canvas_.height()});
    return reducer_->begin(width, height, error);
  }
  void row(const uint8_t* rgba) override { reducer_->row(rgba); }
  const Canvas& canvas() const { return canvas_; }

 private:
  Canvas canvas_{1, 1, kGround};
  std::optional<TileReducer> reducer_;
};

}  // namespace

Reduced reduce_tile(const std::string& maps_dir, const std::string& name,
                    std::string& error) {
  const std::string source = join_path(maps_dir, name);
  const std::string copy = join_path(maps_dir, reduced_name(name));
  File file;
  if (open_regular(source, file, error) != Opened::kOk) {
    error = source + ": " + error;
    return Reduced::kFailed;
  }
  struct stat tile {};
  if (::fstat(::fileno(file.get()), &tile) != 0) {
    error = source + ": " + std::strerror(errno);
    return Reduced::kFailed;
  }
  if (is_fresh_copy(file.get(), copy)) return Reduced::kKept;
  CopySink sink;
  if (!read_png(file.get(), sink, error)) {
    error = source + ": " + error;
    return Reduced::kFailed;
  }
  auto write = [&sink](std::FILE* out, std::string* reason) {
    return write_png(sink.canvas(), out, *reason);
  };
  if (!write_file(copy, write, error)) {
    error = "cannot write " + copy + ": " + error;
    return Reduced::kFailed;
  }
  // The PNG's time on the copy tells, next time, that it is still fresh.
  const struct timespec times[2] = {tile.st_atim, tile.st_mtim};
  if (::utimensat(AT_FDCWD, copy.c_str(), times, 0) != 0) {
    error = "cannot set the time of " + copy + ": " + std::strerror(errno);
    return Reduced::kFailed;
  }
  return Reduced::kMade;
}

}  // namespace tilegrab
