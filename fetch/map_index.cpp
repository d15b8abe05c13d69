#include "fetch/map_index.h"

#include <cstdio>

#include "core/run_end.h"

namespace tilegrab {

std::unique_ptr<MapIndex> MapIndex::open(const RunSettings& settings,
                                         World& world) {
  std::string path = settings._CONFIG_DIR + settings._KOORD_FILE;
  std::unique_ptr<AppendFile> file = world.open_append(path);
  if (!file) {
    world.make_directory(settings._CONFIG_DIR);
    file = world.open_append(path);
  }
  if (!file) {
    world.print("can't open mapfile: " + path + "\n");
    end_run(1);
  }
  return std::make_unique<MapIndex>(std::move(file));
}

MapIndex::MapIndex(std::unique_ptr<AppendFile> file) : file_(std::move(file)) {}

bool MapIndex::append_line(const std::string& tile_name, int actual_scale,
                           double h_res, double v_res, double lat, double lon) {
  return file_->append(
      index_line(tile_name, actual_scale, h_res, v_res, lat, lon));
}

std::string index_line(const std::string& tile_name, int actual_scale,
                       double h_res, double v_res, double lat, double lon) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, " %i %i %i %.6f %.6f\r\n",
                actual_scale, static_cast<int>(h_res), static_cast<int>(v_res),
                lat, lon);
  return "FRITZ " + tile_name + ".png" + numbers;
}

}  // namespace tilegrab
