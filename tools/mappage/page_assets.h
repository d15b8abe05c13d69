// The page's own files, built into the program from tools/mappage/assets/
// (page_assets.cpp is generated from them).
#pragma once

namespace tilegrab {

extern const char kPageHtmlTemplate[];  // maps.html, "@TITLE@" for the title
extern const char kPageScript[];        // maps-page/page.js
extern const char kPageStyle[];         // maps-page/page.css

}  // namespace tilegrab
