// Binds the direct edition into the program.
#include "editions/edition.h"

namespace tilegrab {

const Edition& this_edition() { return direct_edition(); }

}  // namespace tilegrab
