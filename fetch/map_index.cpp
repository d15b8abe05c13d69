#include "fetch/map_index.h"

#include "base/run_end.h"

namespace tilegrab {

std::unique_ptr<MapIndex> MapIndex::open(const std::string& maps_dir,
                                         Directories& directories,
                                         Console& console) {
  std::string path = maps_dir + kIndexFileName;
  std::string reason;
  std::unique_ptr<OpenDirectory> maps =
      directories.open_directory(maps_dir, reason);
  if (!maps) {
    // Only the last level is created, and with the user's umask: a maps
    // directory that anyone may write to would let others plant links.
    // Whether it worked shows in the retry.
    directories.make_directory(maps_dir);
    maps = directories.open_directory(maps_dir, reason);
  }
  std::unique_ptr<AppendFile> file;
  if (maps) file = maps->open_append(kIndexFileName, path, reason);
  if (!file) {
    // The line of old, and the reason beside it: also what was planted
    // there (a FIFO, another user's link), which is never written through.
    console.print("can't open mapfile: " + path + "\n");
    console.print_error("tilegrab: the maps directory " + maps_dir +
                        " cannot be used: " +
                        (reason.empty() ? "it cannot be written to" : reason) +
                        "; give -md a directory that you can write to.\n");
    end_run(ExitStatus::kMapIndexUnusable);
  }
  return std::make_unique<MapIndex>(std::move(maps), std::move(file));
}

MapIndex::MapIndex(std::unique_ptr<OpenDirectory> maps,
                   std::unique_ptr<AppendFile> file)
    : maps_(std::move(maps)), file_(std::move(file)) {}

bool MapIndex::append_line(const std::string& line) {
  if (!file_) return false;
  return file_->append(line);
}

void MapIndex::close() { file_.reset(); }

IndexEntry tile_index_entry(const std::string& tile_name, int actual_scale,
                            double image_width, double image_height, double lat,
                            double lon) {
  return {tile_name + ".png",
          actual_scale,
          static_cast<int>(image_width),
          static_cast<int>(image_height),
          lat,
          lon};
}

}  // namespace tilegrab
