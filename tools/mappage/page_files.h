// The files of the map page: maps.html in the maps directory and, beside
// it, maps-page/ with Leaflet, the page's own script and style, and its
// data.  Leaflet is copied, not linked to, so that the directory can be
// copied to another machine and its page still opens.
#pragma once

#include <string>

namespace tilegrab {

inline constexpr char kPageName[] = "maps.html";
inline constexpr char kPageFolder[] = "maps-page";

// Whether `leaflet_dir` holds the Leaflet files the page needs; false,
// with `error` set to the first one missing, when it does not.
bool has_leaflet(const std::string& leaflet_dir, std::string& error);

// Makes maps-page/ and its folders in `maps_dir` where they are not.
bool make_page_folders(const std::string& maps_dir, std::string& error);

// Writes the page for `maps_dir`, titled `title`, with `data_script` as
// maps-page/data.js; each file is written whole or not at all.  False,
// with `error` set to one line, on the first file that cannot be written.
bool write_page(const std::string& maps_dir, const std::string& leaflet_dir,
                const std::string& title, const std::string& data_script,
                std::string& error);

// The page itself, its title filled in (escaped for HTML).
std::string page_html(const std::string& title);

}  // namespace tilegrab
