// Fuzz target: cutting the image address out of an arbitrary page with an
// arbitrary signature, and the scrape source around it on the in-memory
// world.  Beyond crashes it checks the results: the address is the page's
// text from one character after the first match up to the next double
// quote, with nothing changed but the first size marker in it; the result
// says which of these the page lacks; and the source fetches exactly that
// address, as one word behind "--", or nothing.
//
// Input: byte 0 is the signature's length (modulo 64), the signature
// follows, the rest is the page.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fetch/commands.h"
#include "sources/scrape_source.h"
#include "tests/fetch_test_support.h"

namespace tilegrab {
namespace {

constexpr std::string_view kWantedSize = "W900H900.gif";

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "scrape_cut_fuzz: %s\n", why.c_str());
  std::abort();
}

void check(bool holds, const char* why) {
  if (!holds) fail(why);
}

// The cut's result against the page text (up to its first zero byte).
void check_cut(std::string_view page, std::string_view signature,
               const ImageAddress& cut) {
  std::string_view text = page.substr(0, page.find('\0'));
  std::size_t match = text.find(signature);
  if (match == std::string_view::npos) {
    check(cut.result == ImageAddress::kNoSignature, "signature not found");
    return;
  }
  check(cut.result != ImageAddress::kNoSignature, "signature found");
  std::size_t begin = match + 1;
  std::size_t marker = begin > text.size() ? std::string_view::npos
                                           : text.find(kSizeMarker, begin);
  if (marker == std::string_view::npos) {
    check(cut.result == ImageAddress::kNoSizeMarker, "no size marker");
    return;
  }
  std::size_t quote = text.find('"', begin);
  if (quote == std::string_view::npos) {
    check(cut.result == ImageAddress::kNoClosingQuote, "no closing quote");
    return;
  }
  check(cut.result == ImageAddress::kFound, "an address to be found");
  const std::string& address = cut.address;
  check(address.size() == quote - begin, "the address's length");
  check(address.find('"') == std::string::npos, "a quote in the address");
  for (std::size_t i = 0; i < address.size(); ++i) {
    std::size_t at = begin + i;
    bool in_marker =
        marker < quote && at >= marker && at < marker + kSizeMarker.size();
    char expected = in_marker ? kWantedSize[at - marker] : text[at];
    check(address[i] == expected, "the address differs from the page");
  }
}

// The source reads the page file and fetches the address it cut, or
// fetches nothing and says why.
void check_source(const std::string& page, const std::string& signature) {
  testing::FakeWorld world;
  SourceSettings settings = {"maps/", {"-q", ""}, false, signature};
  ScalePlan plan;
  plan.snapped_scale = plan.actual_scale = 300000;
  // The run's working directory, where the page file lies.
  testing::MadeWork made(world);
  const std::string work_dir = made.work.path();
  world.files[work_dir + "tmp.htm"] = page;
  std::unique_ptr<ImageSource> source =
      make_scrape_source({settings, plan, world, world, made.work});
  Tile tile{47, 1, "m300-47.0000-1.0000"};
  source->source_open();
  std::string reason;
  bool got = source->source_complete(tile, reason);
  source->source_close();
  ImageAddress cut = cut_image_address(
      std::string_view(page).substr(0, kPageLimit), signature);
  if (cut.result != ImageAddress::kFound) {
    check(!got && world.runs.empty(), "a fetch without an address");
    check(!world.out.empty(), "a failure without a message");
    check(reason.starts_with("the map page holds no image address: no "),
          "a failure without its reason");
    return;
  }
  check(got && world.runs.size() == 1, "one fetch for an address");
  check(reason.empty(), "a reason for a fetch that went well");
  std::vector<std::string> expected =
      wget_prefix(settings.wget, gif_path("", work_file_name(tile.name)));
  expected.push_back("--");
  expected.push_back(cut.address);
  check(world.runs[0] == expected, "the image command");
  check(world.files.count(work_dir + "tmp.htm") == 0,
        "the page file left behind");
}

}  // namespace
}  // namespace tilegrab

// The name libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tilegrab;
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t length = std::min<std::size_t>(data[0] % 64, input.size());
  std::string signature(input.substr(0, length));
  std::string page(input.substr(length));
  check_cut(page, signature, cut_image_address(page, signature));
  check_source(page, signature);
  return 0;
}
