// The scrape edition (ARM handhelds): cuts each image address out of the
// map page.
#include "build_settings.h"
#include "editions/edition.h"
#include "geo/tile_grid.h"
#include "sources/scrape_source.h"

namespace tilegrab {

namespace {

void derive_resolution(RunSettings& s) {
  s._h_res = 900.0;
  s._v_res = 900.0;
}

ActualScale actual_scale(int snapped) { return {0, snapped}; }

std::string scale_report(int, int) { return ""; }

void edition_option(int, const std::string&, RunSettings&, World&) {}

}  // namespace

const Edition& scrape_edition() {
  static const Edition edition{
      .name = "scrape",
      ._DIFF = 1e-06,
      .start_RES_MULTUPLYER = 1.5,
      .default_signature = "",
      .par_index = {},
      .edition_option = edition_option,
      .usage = "",
      .example = "",
      .derive_resolution = derive_resolution,
      .latitude_step = scrape_latitude_step,
      .actual_scale = actual_scale,
      .scale_report = scale_report,
      .cant_execute_wget = "*** Can't execute wget.\n",
      .make_image_source = make_scrape_source,
  };
  return edition;
}

}  // namespace tilegrab
