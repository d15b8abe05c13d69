// The scrape edition (ARM handhelds): cuts each image address out of the
// map page.
#include <string>
#include <string_view>

#include "build_settings.h"
#include "editions/edition.h"
#include "editions/help_text.h"
#include "geo/footprint.h"
#include "sources/scrape_source.h"

namespace tilegrab {

namespace {

// The signature keeps at most this many characters.
constexpr std::size_t kSignatureMax = 39;

// "-si" and "-R" set the signature, blanks included, cut to its length.
void read_signature(OptionContext& context, const std::string& value) {
  std::string& signature = context.request.signature;
  signature = value.substr(0, kSignatureMax);
  context.console.print("\n*** Signature changed to: " + signature + ".\n");
}

// The edition's own rows of the option table.  "-r" is accepted so that
// command lines written for the direct edition run here too; its value is
// passed over unread.
constexpr OptionRow kOptions[] = {
    {"-si -R", OptionRow::kValue, read_signature},
    {"-r", OptionRow::kUnreadValue, nullptr},
};
static_assert(long_options_told(kOptions),
              "a row with a long spelling needs its line for --help");

// The image size is fixed by the size marker the page address is
// rewritten to, whatever the multiplier.
PixelSize image_size(double) { return {kScrapeImageSize, kScrapeImageSize}; }

double latitude_step(double step_base, double lat_divider) {
  double m = step_base * kScrapeHeightTimes;
  return (m - m / lat_divider) / kScrapeHeightPer;
}

ActualScale actual_scale(int snapped) { return {0, snapped}; }

std::string scale_report(int snapped, int) {
  return "with requested scale=" + std::to_string(snapped) +
         " and actual scale=" + std::to_string(snapped) + "\n";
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

std::string make_version() {
  return help::version_text("scrape", std::string("map pages: ") +
                                          build::kPageHost +
                                          ", map images: " + build::kImageHost);
}

}  // namespace

const Edition& scrape_edition() {
  static const std::string usage = make_usage();
  static const std::string example = help::example_text();
  static const std::string version = make_version();
  static const std::string signature = make_signature();
  static const Edition edition{
      .name = "scrape",
      .degrees_per_scale_unit = kScrapeDegreesPerScaleUnit,
      .start_resolution_multiplier = kScrapeResolutionMultiplier,
      .default_signature = signature,
      .options = kOptions,
      .usage = usage,
      .example = example,
      .version = version,
      .image_size = image_size,
      .latitude_step = latitude_step,
      .tile_height_factor = kScrapeHeightFactor,
      .actual_scale = actual_scale,
      .scale_report = scale_report,
      .cant_execute_wget = "*** Can't execute wget.\n",
      .make_image_source = make_scrape_source,
  };
  return edition;
}

}  // namespace tilegrab
