// The direct edition (i386 desktops): asks the map agent for each tile.
#include <array>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "build_settings.h"
#include "editions/edition.h"
#include "editions/help_text.h"
#include "geo/footprint.h"
#include "geo/scale.h"
#include "sources/direct_source.h"

namespace tilegrab {

namespace {

// The map agent's zoom levels, ascending, and the scale one level stands
// for.
constexpr std::array<int, 11> kAgentZoomLevels = {
    1, 3, 6, 12, 25, 50, 150, 800, 2000, 7000, 12000};
constexpr int kScalePerZoomLevel = 3950;

// "-r" and "-R": only the first character of the value counts, so "10"
// means high resolution.
void read_resolution(OptionContext& context, const std::string& value) {
  char c = value.empty() ? '\0' : value[0];
  if (c == '0' || c == 'O' || c == 'o') {
    context.request.resolution_multiplier = kDirectStandardResolution;
  } else if (c == '1' || c == 'I' || c == 'l') {
    context.request.resolution_multiplier = kDirectHighResolution;
  } else {
    refuse(context.console,
           "\n*** Bad resolution switch. Use -r 0 (for 1332x1332 resolution) "
           "or -r 1 (for 1998x1998 resolution).\n",
           ExitStatus::kBadResolution);
  }
}

// The edition's own rows of the option table.
constexpr OptionRow kOptions[] = {
    {"-r -R", OptionRow::kValue, read_resolution},
};
static_assert(long_options_told(kOptions),
              "a row with a long spelling needs its line for --help");

PixelSize image_size(double resolution_multiplier) {
  return {kDirectBaseImageSize * resolution_multiplier,
          kDirectBaseImageSize * resolution_multiplier};
}

double latitude_step(double step_base, double lat_divider) {
  return (step_base - step_base / lat_divider) * kDirectHeightFactor;
}

ActualScale actual_scale(int snapped) {
  int zoom = nearest_zoom_level(snapped, kAgentZoomLevels, kScalePerZoomLevel);
  return {zoom, zoom * kScalePerZoomLevel};
}

std::string scale_report(int snapped, int actual) {
  // The blank before the line end is part of the report.
  return "with requested scale=" + std::to_string(snapped) +
         " and actual scale=" + std::to_string(actual) + " \n";
}

std::string make_usage() {
  std::string text(help::kSynopsis);
  text += "\n";
  text += help::kOptionLines;
  text += help::kDirectTail;
  text += "\n";
  return text;
}

std::string make_version() {
  return help::version_text("direct", std::string("map agent: ") +
                                          build::kAgentHost + ", agent ID " +
                                          build::kAgentId);
}

}  // namespace

const Edition& direct_edition() {
  static const std::string usage = make_usage();
  static const std::string example = help::example_text();
  static const std::string version = make_version();
  static const Edition edition{
      .name = "direct",
      .degrees_per_scale_unit = kDirectDegreesPerScaleUnit,
      .start_resolution_multiplier = kDirectStandardResolution,
      .default_signature = "",
      .options = kOptions,
      .usage = usage,
      .example = example,
      .version = version,
      .image_size = image_size,
      .latitude_step = latitude_step,
      .tile_height_factor = kDirectHeightFactor,
      .actual_scale = actual_scale,
      .scale_report = scale_report,
      .cant_execute_wget = "Can't execute wget.\n",
      .make_image_source = make_direct_source,
  };
  return edition;
}

}  // namespace tilegrab
