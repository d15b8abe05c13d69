// Geography reaching up into the fetch layer: must not compile.
#include "fetch/fetch_loop.h"
