// Binds the scrape edition into the program.
#include "editions/edition.h"

namespace tilegrab {

const Edition& this_edition() { return scrape_edition(); }

}  // namespace tilegrab
