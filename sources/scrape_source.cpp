#include "sources/scrape_source.h"

#include "base/text_format.h"
#include "build_settings.h"
#include "fetch/commands.h"
#include "fetch/failure_reason.h"

namespace tilegrab {

namespace {

// Must stay as long as kSizeMarker, 12 characters: cut_image_address replaces this many, so a
// longer text would eat into the address behind the marker and a shorter one would leave some of
// the marker standing.
constexpr std::string_view kWantedSize = "W900H900.gif";

class ScrapeSource : public ImageSource {
 public:
  explicit ScrapeSource(const SourceContext& context) : context_(context) {}

  void source_open() override {}

  Download source_command(const Tile& tile) override {
    // Names without a directory: wget runs in the working directory.
    std::vector<std::string> argv =
        wget_prefix(context_.settings.wget, kPageFileName);
    argv.push_back(text_format(
        "http://%s/map/browse.cgi?lat=%s&lon=%s&scale=%i&icon=x",
        build::kPageHost, fixed_decimals(tile.lat, 6).c_str(),
        fixed_decimals(tile.lon, 6).c_str(), context_.plan.snapped_scale));
    return {std::move(argv),
            {tile.deadline, kPageFileName, kPageSizeLimit,
             &context_.work.directory()}};
  }

  std::string_view command_fetches() const override { return "the map page"; }

  bool source_complete(const Tile& tile, std::string& reason) override {
    std::string address;
    if (!read_image_address(address, reason)) return false;
    const SourceSettings& settings = context_.settings;
    // The address is the page's, not ours: behind "--" no page can make it
    // an option of wget.
    std::string gif = gif_path("", work_file_name(tile.name));
    std::vector<std::string> argv = wget_prefix(settings.wget, gif);
    argv.push_back("--");
    argv.push_back(std::move(address));
    CommandStatus status = context_.programs.run_program(
        argv,
        {tile.deadline, gif, kImageSizeLimit, &context_.work.directory()});
    if (status.succeeded()) return true;
    // "directoy": the message's wording, kept as it stands.
    context_.console.print("Error Can't download gif file (" + tile.name +
                           ".gif) to target directoy (" + settings.maps_dir +
                           ")\n");
    reason = download_failure("the image", status, kImageSizeLimit,
                              settings.wget.follow_redirects);
    return false;
  }

  void source_close() override {
    // There may be no page file at all; that is fine.  Without a working
    // directory there is none.
    if (!context_.work.path().empty())
      context_.work.directory().remove_file(kPageFileName);
  }

 private:
  // In the working directory, as every download; as messages name it.
  std::string page_path() const { return context_.work.path() + kPageFileName; }

  bool read_image_address(std::string& address, std::string& reason) {
    Console& console = context_.console;
    std::optional<std::string> page =
        context_.work.directory().read_prefix(kPageFileName, kPageLimit);
    if (!page) {
      console.print(text_format(
          "Fatal error: can't open downloaded file \"%s\"\n", kPageFileName));
      reason = "the map page could not be read back from " + page_path();
      return false;
    }
    const std::string& signature = context_.settings.signature;
    ImageAddress cut = cut_image_address(*page, signature);
    const std::string no_address = "the map page holds no image address: no ";
    switch (cut.result) {
      case ImageAddress::kFound:
        address = std::move(cut.address);
        return true;
      case ImageAddress::kNoSignature:
        console.print("Fatal error no \"" + signature + "\" in the file.\n");
        reason = no_address + "\"" + signature + "\" in it";
        return false;
      case ImageAddress::kNoSizeMarker:
        console.print("Error no \"" + std::string(kSizeMarker) + "\" after \"" +
                      signature +
                      "\" in the map page; the page's format has changed, no "
                      "image to fetch.\n");
        reason = no_address + "\"" + std::string(kSizeMarker) + "\" after \"" +
                 signature + "\"";
        return false;
      case ImageAddress::kNoClosingQuote:
        console.print("Error no closing double quote after \"" + signature +
                      "\" in the map page; the page's format has changed, no "
                      "image to fetch.\n");
        reason =
            no_address + "closing double quote after \"" + signature + "\"";
        return false;
    }
    return false;
  }

  // A copy, since callers may pass a temporary context, which a reference would outlive.
  const SourceContext context_;
};

}  // namespace

ImageAddress cut_image_address(std::string_view page,
                               std::string_view signature) {
  // Without a zero byte find gives npos, and substr then keeps the whole page.
  page = page.substr(0, page.find('\0'));
  std::size_t match = page.find(signature);
  if (match == std::string_view::npos) return {ImageAddress::kNoSignature, {}};
  // The match's first character, by default the quote that opens the
  // address in the page, is never part of the address.
  std::size_t begin = match + 1;
  // Happens when both texts are empty: the empty signature matches at 0, so begin is 1 in a page
  // of size 0.
  if (begin > page.size()) return {ImageAddress::kNoSizeMarker, {}};
  // Looked for before the closing quote, so a page that lacks both is reported as kNoSizeMarker.
  std::size_t marker = page.find(kSizeMarker, begin);
  if (marker == std::string_view::npos)
    return {ImageAddress::kNoSizeMarker, {}};
  // Searched from begin, not from match: a signature that starts with the opening quote would
  // otherwise find that quote and end the address at once.
  std::size_t end = page.find('"', begin);
  if (end == std::string_view::npos) return {ImageAddress::kNoClosingQuote, {}};
  std::string address(page.substr(begin, end - begin));
  // The marker may lie beyond the closing quote; then it changes nothing.
  if (marker < end)
    address.replace(marker - begin, kWantedSize.size(), kWantedSize);
  return {ImageAddress::kFound, std::move(address)};
}

std::unique_ptr<ImageSource> make_scrape_source(const SourceContext& ctx) {
  return std::make_unique<ScrapeSource>(ctx);
}

}  // namespace tilegrab
