// The scrape edition's image source: the map page, the image address cut
// out of it, then the image.
#pragma once

#include <memory>

#include "fetch/image_source.h"

namespace tilegrab {

std::unique_ptr<ImageSource> make_scrape_source(const SourceContext& ctx);

}  // namespace tilegrab
