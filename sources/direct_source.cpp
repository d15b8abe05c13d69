#include "sources/direct_source.h"
namespace tilegrab {
std::unique_ptr<ImageSource> make_direct_source(const SourceContext&) { return nullptr; }
}
