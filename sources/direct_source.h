// The direct edition's image source: one request to the map agent per tile.
#pragma once

#include <memory>

#include "fetch/image_source.h"

namespace tilegrab {

std::unique_ptr<ImageSource> make_direct_source(const SourceContext& ctx);

}  // namespace tilegrab
