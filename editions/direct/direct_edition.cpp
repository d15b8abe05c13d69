// The direct edition (i386 desktops): asks the map agent for each tile.
#include <array>
#include <string>
#include <string_view>

#include "build_settings.h"
#include "core/run_end.h"
#include "editions/edition.h"
#include "editions/help_text.h"
#include "geo/scale.h"
#include "geo/tile_grid.h"
#include "sources/direct_source.h"

namespace tilegrab {

namespace {

constexpr int _BASE_HRES = 1332;
constexpr int _BASE_VRES = 1332;

constexpr std::array<std::string_view, 24> par_index = {
    "-la", "-lo",  "--start-lat", "--end-lat", "--start-lon", "--end-lon",
    "-sc", "-a",   "-p",          "-md",       "-P",          "-h",
    "-v",  "-sla", "-ela",        "-slo",      "-elo",        "-f",
    "-r",  "-R",   "-c",          "-C",        "-wld",        "-WLD",
};

void derive_resolution(RunSettings& s) {
  s._h_res = _BASE_HRES * s._RES_MULTUPLYER;
  s._v_res = _BASE_VRES * s._RES_MULTUPLYER;
}

ActualScale actual_scale(int snapped) {
  int zoom = zoom_level(snapped);
  return {zoom, zoom * _AGENTFACT};
}

std::string scale_report(int snapped, int actual) {
  return "with requested scale=" + std::to_string(snapped) +
         " and actual scale=" + std::to_string(actual) + " \n";
}

// "-r" and "-R": only the first character of the value counts, so "10"
// means high resolution.
void edition_option(int, const std::string& value, RunSettings& s,
                    World& world) {
  char c = value.empty() ? '\0' : value[0];
  if (c == '0' || c == 'O' || c == 'o') {
    s._RES_MULTUPLYER = 1.0;
  } else if (c == '1' || c == 'I' || c == 'l') {
    s._RES_MULTUPLYER = 1.5;
  } else {
    refuse(world,
           "\n*** Bad resolution switch. Use -r 0 (for 1332x1332 resolution) "
           "or -r 1 (for 1998x1998 resolution).\n",
           7);
  }
}

std::string make_usage() {
  std::string text(help::kSynopsis);
  text += "\n";
  text += help::kOptionLines;
  text += help::kDirectTail;
  text += "\n";
  return text;
}

}  // namespace

const Edition& direct_edition() {
  static const std::string usage = make_usage();
  static const std::string example = help::example_text();
  static const Edition edition{
      .name = "direct",
      ._DIFF = 2.8e-06,
      .start_RES_MULTUPLYER = 1.0,
      .default_signature = "",
      .par_index = par_index,
      .edition_option = edition_option,
      .usage = usage,
      .example = example,
      .derive_resolution = derive_resolution,
      .latitude_step = direct_latitude_step,
      .actual_scale = actual_scale,
      .scale_report = scale_report,
      .cant_execute_wget = "Can't execute wget.\n",
      .make_image_source = make_direct_source,
  };
  return edition;
}

}  // namespace tilegrab
