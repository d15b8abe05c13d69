// The scrape edition's image source: the map page, the image address cut
// out of it, then the image.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "fetch/image_source.h"

namespace tilegrab {

std::unique_ptr<ImageSource> make_scrape_source(const SourceContext& ctx);

// The temporary page file in the maps directory.
inline constexpr char kPageFileName[] = "tmp.htm";

// The image size the page's address names; the address is rewritten to
// ask for 900 by 900 pixels instead.
inline constexpr std::string_view kSizeMarker = "W500H300.gif";

// Only this much of a page is looked at.
constexpr std::size_t kPageLimit = 40000;

// A page download that grows beyond this is stopped: no map page is
// nearly as large.
constexpr long long kPageSizeLimit = 1LL << 20;

// What the page gave for the image address.
struct ImageAddress {
  enum Result { kFound, kNoSignature, kNoSizeMarker, kNoClosingQuote };
  Result result = kFound;
  std::string address;  // set when kFound
};

// Cuts the image address out of a page text: it starts one character after
// the start of the first `signature` (whatever that character is) and ends
// before the next double quote.  The first "W500H300.gif" from there on is
// read as "W900H900.gif", even when it lies beyond the closing quote.  The
// text ends at its first zero byte.
ImageAddress cut_image_address(std::string_view page,
                               std::string_view signature);

}  // namespace tilegrab
