/*
 * Checks the data script by parsing it back with a JSON library rather than comparing its text, so
 * spacing and the order of keys are free to change. script_data() strips the assignment and the
 * closing semicolon, and the tests compare the parsed values with the PageData they built.
 * json_string is checked by itself, against exact text as well as by parsing.
 */
#include "tools/mappage/page_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/companion/text_escape.h"

namespace tilegrab {
namespace {

TEST(PageData, JsonStrings) {
  const std::pair<std::string, std::string> cases[] = {
      {"m198-47.0000-8.0000.png", "\"m198-47.0000-8.0000.png\""},
      {"a \"quoted\" name", "\"a \\\"quoted\\\" name\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"tab\there", "\"tab\\u0009here\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},  // UTF-8 as it is
  };
  for (const auto& [text, json] : cases) {
    // The exact text is fixed too, as one string may be escaped in more than one valid way.
    EXPECT_EQ(json_string(text), json);
    // Read back by a JSON parser, the text comes out as it went in.
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text);
  }
}

// The script, less its assignment, read by a JSON parser.
nlohmann::json script_data(const std::string& script) {
  const std::string head = "window.tilegrabData = ";
  EXPECT_EQ(script.compare(0, head.size(), head), 0);
  // The last two characters are the semicolon and the newline; the cut below takes off `head` and
  // these two, leaving the bare object.
  EXPECT_EQ(script.substr(script.size() - 2), ";\n");
  return nlohmann::json::parse(
      script.substr(head.size(), script.size() - head.size() - 2));
}

TEST(PageData, EveryNumberComesBackExactly) {
  PageTile tile;
  tile.entry.name = "m198-47.0000-8.0000.png";
  tile.entry.scale = 197500;
  tile.entry.width = 1332;
  tile.entry.height = 1332;
  tile.entry.lat = 47.000001;
  tile.entry.lon = -8.123456;
  // Corners with every digit a double holds.
  tile.ground = {46.70213416870001, 47.29786583129999, -8.5563190001,
                 -7.6906069999999};
  tile.line =
      "FRITZ m198-47.0000-8.0000.png 197500 1332 1332 47.000001 -8.123456";
  tile.problem = "m198-47.0000-8.0000.png is missing";
  AskedArea asked;
  // GeoRect lists south, north, west, east, while the script writes south, west, north, east; four
  // different values would show a mix-up.
  asked.borders = GeoRect{46.5, 47.5, 7.25, 8.75};
  asked.track = {{47.1, 8.2}, {47.15, 8.3}};
  asked.polygons = {{{46.9, 7.9}, {47.1, 7.9}, {47.0, 8.1}}};
  const int scales[] = {1000, 1500, 75000000};
  PageData page;
  page.maps_dir = "my maps";
  // The span only points at `tile`, so `tile` must outlive its use, and the reduced name set
  // further down is still seen by the script.
  page.tiles = {&tile, 1};
  page.asked = &asked;
  page.scales = scales;
  page.reduction = 8;
  tile.reduced = "maps-page/reduced/m198-47.0000-8.0000.png";

  nlohmann::json data = script_data(page_data_script(page));
  EXPECT_EQ(data["mapsDir"], "my maps");
  EXPECT_EQ(data["scales"], nlohmann::json::array({1000, 1500, 75000000}));
  ASSERT_EQ(data["tiles"].size(), 1u);
  const nlohmann::json& t = data["tiles"][0];
  EXPECT_EQ(t["name"], tile.entry.name);
  EXPECT_EQ(t["scale"], 197500);
  EXPECT_EQ(t["width"], 1332);
  EXPECT_EQ(t["height"], 1332);
  // Compared for equality, not nearness: seventeen digits bring back the same double.
  EXPECT_EQ(t["lat"].get<double>(), tile.entry.lat);
  EXPECT_EQ(t["lon"].get<double>(), tile.entry.lon);
  EXPECT_EQ(t["south"].get<double>(), tile.ground.south);
  EXPECT_EQ(t["north"].get<double>(), tile.ground.north);
  EXPECT_EQ(t["west"].get<double>(), tile.ground.west);
  EXPECT_EQ(t["east"].get<double>(), tile.ground.east);
  EXPECT_EQ(t["line"], tile.line);
  EXPECT_EQ(t["problem"], tile.problem);
  EXPECT_EQ(t["reduced"], tile.reduced);
  EXPECT_EQ(data["reduction"], 8);
  EXPECT_EQ(data["borders"]["south"].get<double>(), 46.5);
  EXPECT_EQ(data["borders"]["north"].get<double>(), 47.5);
  EXPECT_EQ(data["borders"]["west"].get<double>(), 7.25);
  EXPECT_EQ(data["borders"]["east"].get<double>(), 8.75);
  EXPECT_EQ(data["track"], nlohmann::json::parse("[[47.1,8.2],[47.15,8.3]]"));
  EXPECT_EQ(data["polygons"],
            nlohmann::json::parse("[[[46.9,7.9],[47.1,7.9],[47.0,8.1]]]"));
}

TEST(PageData, NothingAskedIsEmpty) {
  PageData page;
  page.maps_dir = "maps";
  // page.asked stays null and the spans empty, so this goes through the empty AskedArea in
  // page_data_script. The lists must still be there as [], as a key left out would read as null
  // and fail.
  nlohmann::json data = script_data(page_data_script(page));
  EXPECT_TRUE(data["borders"].is_null());
  EXPECT_EQ(data["track"], nlohmann::json::array());
  EXPECT_EQ(data["polygons"], nlohmann::json::array());
  EXPECT_EQ(data["tiles"], nlohmann::json::array());
}

}  // namespace
}  // namespace tilegrab
