// Every exit status of tilegrab, each with what it means.  The manual page
// (man/tilegrab.1, EXIT STATUS) and README.md list the same statuses;
// base/exit_status_test.cpp holds the three against each other, so a new
// status is one line here (a number of its own, or one already listed
// when the meaning is a case of it) plus its line in both documents.
// Several refusals share a number: each has a name of its own.
#pragma once

namespace tilegrab {

enum class ExitStatus : int {
  // Every tile was fetched, converted and indexed; also after -h,
  // --version and --list.
  kDone = 0,
  kMapIndexUnusable = 1,       // the map index cannot be opened, or read
  kWgetCannotStart = 2,        // no process could be started for wget
  kWgetRefusesItsOptions = 2,  // wget cannot parse its options (its 2)
  kGif2pngCannotStart = 3,     // no process could be started for gif2png
  kUnknownOption = 4,          // an option no table holds
  kMissingValue = 4,           // an option without its value
  kMapsDirTooLong = 5,         // a -md value too long
  kPrefixTooLong = 6,          // a -P value too long
  kBadFormatSwitch = 7,        // a -f value that names no format
  kBadResolution = 7,          // a -r or -R value that names none
  kBadMinutes = 7,             // DD.MMmm with more than 60 minutes
  kWgetArgTooLong = 8,         // a -c or -C value too long
  kNoCentreLat = 8,            // centre mode without its latitude
  kNoCentreLon = 9,            // centre mode without its longitude
  kNoStartLat = 10,            // border mode without the start latitude
  kNoStartLon = 11,            // border mode without the start longitude
  kNoEndLat = 12,              // border mode without the end latitude
  kNoEndLon = 13,              // border mode without the end longitude
  kAreaTooLarge = 14,          // a centre-mode size above 40000 km
  kTooManyTiles = 14,          // more than a million tiles at one scale
  kStartLatAboveEnd = 14,      // the start latitude lies above the end
  kAreaOffTheEarth = 14,       // every tile would lie beyond a pole
  kStartLonAboveEnd = 15,      // the start longitude lies east of the end
  kBadScaleList = 16,          // a malformed --scales list
  kBadWidth = 17,              // a --width that is not 0 km or more
  kOptionsApart = 18,          // options that do not go together
  kTrackUnreadable = 19,       // the track file cannot be read
  kTrackUnusable = 20,         // the track file holds no usable track
  kMapsDirectoryInUse = 21,    // another run holds the maps directory (or
                               // a link is at its lock's name, or it was
                               // replaced during the run)
  kBadScale = 22,              // a requested scale below 1
  kBadTileTimeout = 23,        // a --tile-timeout not 1 to 86400 seconds
  kPolygonUnreadable = 24,     // the polygon file cannot be read
  kPolygonUnusable = 25,       // the polygon file holds no usable polygon
  kWgetWordsTooLong = 26,      // the -c and -C words together above 2 KiB
  kSomeTilesFailed = 127,      // the run went through, some tiles failed
  kHungUp = 129,               // stopped by SIGHUP (128 + its number)
  kInterrupted = 130,          // stopped by SIGINT (128 + its number)
  kTerminated = 143,           // stopped by SIGTERM (128 + its number)
};

}  // namespace tilegrab
