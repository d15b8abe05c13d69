#include "geo/region_code.h"

#include <gtest/gtest.h>

#include <string>

namespace tilegrab {
namespace {

struct Place {
  double lat;
  double lon;
  std::string code;
};

TEST(RegionCode, ChoosesTheMapSetByPlace) {
  const Place cases[] = {
      // -30 itself belongs to the European side.
      {40, -30, "EUR0809"},
      {40, -30.01, "USA0409"},
      // American side.
      {24.44, -100, "USA0409"},
      {60, -150, "USA0409"},
      {24.43, -86.25, "USA0409"},
      {24.43, -86.2, "WLD0409"},
      {17.9, -90, "USA0409"},
      {17.89, -90, "WLD0409"},
      // Band edges of the European side.
      {54, 16, "WLD0409"},
      {54.01, 16, "EUR0809"},
      {45, 14.25, "WLD0409"},
      {45, 14.24, "EUR0809"},
      {36.2, 10, "WLD0409"},
      // The strip south of 37.4.
      {36.5, 3, "WLD0409"},
      {36.5, -1.3, "EUR0809"},
      {36.5, 11.6, "EUR0809"},
      {37.4, 3, "EUR0809"},
      // No western limit besides -30.
      {60, -25, "EUR0809"},
      // Each band's eastern limit, just inside and on it.
      {50.7, 16.99, "EUR0809"},
      {50.7, 17.0, "WLD0409"},
      {50.71, 15.19, "EUR0809"},
      {50.71, 15.2, "WLD0409"},
      {49, 17.09, "EUR0809"},
      {49, 17.1, "WLD0409"},
      {49.01, 16.99, "EUR0809"},
      {49.01, 17.0, "WLD0409"},
      {43.5, 16.79, "EUR0809"},
      {43.5, 16.8, "WLD0409"},
      {41.2, 18.59, "EUR0809"},
      {41.2, 18.6, "WLD0409"},
      {80, 16.69, "EUR0809"},
      {80, 16.7, "WLD0409"},
      // Far south on either side.
      {-30, 20, "WLD0409"},
      {-30, -60, "WLD0409"},
  };
  for (const Place& c : cases) {
    EXPECT_EQ(region_code(c.lat, c.lon, false), c.code)
        << c.lat << ", " << c.lon;
    EXPECT_EQ(region_code(c.lat, c.lon, true), std::string("WLD0409"))
        << c.lat << ", " << c.lon;
  }
}

}  // namespace
}  // namespace tilegrab
