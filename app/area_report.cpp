/*
 * Turns the run's request into borders and tells the user about them along the way. The request is
 * copied into an area input, which decides between centre mode and border mode, is resolved to
 * borders and then has their order checked. Printing is interleaved with these steps: the header
 * goes out before the area is resolved and the coordinate line before the order check, so a
 * refusal appears after what was already printed.
 */
#include "app/area_report.h"

#include <string_view>

#include "base/run_end.h"
#include "base/text_format.h"
#include "geo/coverage_area.h"

namespace tilegrab {

namespace {

struct FaultMessage {
  AreaFault fault;
  std::string_view message;
  ExitStatus status;
};

// Every text below is the program's own wording, kept as it stands:
// "coverege", "degrease", "lower then", the double blanks, the single
// dash of "-start-lat" and the blanks before the line ends.
constexpr FaultMessage kFaultMessages[] = {
    {AreaFault::kTooLarge, "\n*** Too large coverege area. \n",
     ExitStatus::kAreaTooLarge},
    {AreaFault::kNoCentreLat,
     "\n*** Please add Central point Latitude:  -la D\n",
     ExitStatus::kNoCentreLat},
    {AreaFault::kNoCentreLon,
     "\n*** Please add Central point Longitude:  -lo D\n",
     ExitStatus::kNoCentreLon},
    {AreaFault::kNoStartLat, "\n*** Please add Start Latitude:  -start-lat D\n",
     ExitStatus::kNoStartLat},
    {AreaFault::kNoStartLon,
     "\n*** Please add Start Longitude:  -start-lon D\n",
     ExitStatus::kNoStartLon},
    {AreaFault::kNoEndLat, "\n*** Please add End Latitude:  -end-lat D\n",
     ExitStatus::kNoEndLat},
    {AreaFault::kNoEndLon, "\n*** Please add End Longitude:  -end-lon D\n",
     ExitStatus::kNoEndLon},
    {AreaFault::kBadMinutes,
     "\n*** Bad coordinates format. Use -f Dd switch for degrease only "
     "format: DD.dddd. \n",
     ExitStatus::kBadMinutes},
    {AreaFault::kStartLatAboveEnd,
     "*** Error  start latitude must be lower then end latitude.\n",
     ExitStatus::kStartLatAboveEnd},
    {AreaFault::kStartLonAboveEnd,
     "*** Error  start longitude must be lower then end longitude.\n",
     ExitStatus::kStartLonAboveEnd},
};

// Returns for kNone; otherwise the matching row's message and status go to refuse, which ends the
// run. A fault without a row would pass through as if there were none, so a new AreaFault needs a
// row in the table.
void refuse_if_faulty(AreaFault fault, Console& console) {
  if (fault == AreaFault::kNone) return;
  for (const FaultMessage& m : kFaultMessages)
    if (m.fault == fault) refuse(console, m.message, m.status);
}

// The braces fill AreaInput by position, so the order here has to follow its fields; two swapped
// coordinates would still compile.
AreaInput area_input(const RunRequest& r) {
  return {r.centre_lat,
          r.centre_lon,
          {r.start_lat, r.start_lon, r.end_lat, r.end_lon},
          r.area_east_west_km,
          r.area_north_south_km,
          r.degrees_minutes};
}

}  // namespace

std::string border_header(const std::string& maps_dir) {
  return text_format(
      "Downloading in directory: %s  maps which cover area between "
      "borders:\n",
      maps_dir.c_str());
}

std::string border_line(const Borders& b) {
  return text_format(
      "  Start Latitude=%.3f,  Start Longitude=%.3f End Latitude=%.3f End "
      "Longitude=%.3f    ",
      b.start_lat, b.start_lon, b.end_lat, b.end_lon);
}

ReportedArea report_coverage_area(const RunRequest& request, Console& console) {
  AreaInput input = area_input(request);
  bool centre = is_centre_mode(input);
  if (centre)
    // "Centralpoint": the header's wording, kept as it stands.
    console.print(text_format(
        "Downloading in directory: %s  maps which cover area: %.0fx%.0fkm. "
        "with Centralpoint:\n",
        request.maps_dir.c_str(), input.east_west_km, input.north_south_km));
  else
    console.print(border_header(request.maps_dir));
  Area area = resolve_area(input);
  refuse_if_faulty(area.fault, console);
  // Centre mode names the longitude first, border mode the latitude; both lines end with four
  // blanks and no line end.
  std::string line = centre ? text_format("  Longitude=%.3f, Latitude=%.3f    ",
                                          area.centre_lon, area.centre_lat)
                            : border_line(area.borders);
  console.print(line);
  // Equal borders pass: an area of 0x0 km goes on and yields no tiles.
  refuse_if_faulty(check_border_order(area.borders), console);
  return {area.borders, line};
}

}  // namespace tilegrab
