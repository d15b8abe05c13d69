// The direct edition (i386 desktops): asks the map agent for each tile.
#include "build_settings.h"
#include "editions/edition.h"
#include "geo/scale.h"
#include "geo/tile_grid.h"
#include "sources/direct_source.h"

namespace tilegrab {

namespace {

void derive_resolution(RunSettings& s) {
  s._h_res = 1332 * s._RES_MULTUPLYER;
  s._v_res = 1332 * s._RES_MULTUPLYER;
}

ActualScale actual_scale(int snapped) {
  int zoom = zoom_level(snapped);
  return {zoom, zoom * _AGENTFACT};
}

std::string scale_report(int, int) { return ""; }

void edition_option(int, const std::string&, RunSettings&, World&) {}

}  // namespace

const Edition& direct_edition() {
  static const Edition edition{
      .name = "direct",
      ._DIFF = 2.8e-06,
      .start_RES_MULTUPLYER = 1.0,
      .default_signature = "",
      .par_index = {},
      .edition_option = edition_option,
      .usage = "",
      .example = "",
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
