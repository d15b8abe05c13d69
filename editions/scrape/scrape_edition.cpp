// The scrape edition (ARM handhelds): cuts each image address out of the
// map page.
#include <array>
#include <string>
#include <string_view>

#include "build_settings.h"
#include "editions/edition.h"
#include "editions/help_text.h"
#include "geo/tile_grid.h"
#include "sources/scrape_source.h"

namespace tilegrab {

namespace {

constexpr int kOptSignature = 18;
constexpr int kOptSignature2 = 19;
constexpr int kOptIgnoredResolution = 24;

// The field that holds the signature keeps at most this many characters.
constexpr std::size_t kSignatureMax = 39;

constexpr std::array<std::string_view, 25> par_index = {
    "-la",       "-lo",  "--start-lat", "--end-lat", "--start-lon",
    "--end-lon", "-sc",  "-a",          "-p",        "-md",
    "-P",        "-h",   "-v",          "-sla",      "-ela",
    "-slo",      "-elo", "-f",          "-si",       "-R",
    "-c",        "-C",   "-wld",        "-WLD",      "-r",
};

// The image size is fixed by the size marker the page address is
// rewritten to, whatever the multiplier.
void derive_resolution(RunSettings& s) {
  s._h_res = 900.0;
  s._v_res = 900.0;
}

ActualScale actual_scale(int snapped) { return {0, snapped}; }

std::string scale_report(int snapped, int) {
  return "with requested scale=" + std::to_string(snapped) +
         " and actual scale=" + std::to_string(snapped) + "\n";
}

// "-si" and "-R" set the signature, blanks included, cut to its field.
// "-r" never gets here: its value is passed over unread.
void edition_option(int position, const std::string& value, RunSettings& s,
                    World& world) {
  if (position != kOptSignature && position != kOptSignature2) return;
  s.signature = value.substr(0, kSignatureMax);
  world.print("\n*** Signature changed to: " + s.signature + ".\n");
}

std::string make_usage() {
  std::string text(help::kSynopsis);
  text += "\n";
  text += " Download maps covering region from ";
  text += build::kPageHost;
  text += "\n";
  text += help::kOptionLines;
  text += help::kScrapeTail;
  text += "\n\n";
  return text;
}

std::string make_signature() {
  std::string text = "\"http://";
  text += build::kImageHost;
  text += "/cs/";
  return text;
}

}  // namespace

const Edition& scrape_edition() {
  static const std::string usage = make_usage();
  static const std::string example = help::example_text();
  static const std::string signature = make_signature();
  static const Edition edition{
      .name = "scrape",
      ._DIFF = 1e-06,
      .start_RES_MULTUPLYER = 1.5,
      .default_signature = signature,
      .par_index = par_index,
      .edition_option = edition_option,
      .unread_value_position = kOptIgnoredResolution,
      .usage = usage,
      .example = example,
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
