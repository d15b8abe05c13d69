#include "sources/scrape_source.h"
namespace tilegrab {
std::unique_ptr<ImageSource> make_scrape_source(const SourceContext&) { return nullptr; }
}
