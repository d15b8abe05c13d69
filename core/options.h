// The command line: each argument is looked up in the edition's option
// table, and the position of the matching entry says what is done with it.
#pragma once

#include <string_view>

#include "core/settings.h"
#include "core/world.h"
#include "editions/edition.h"

namespace tilegrab {

// Positions in the option table that mean the same in both editions.
enum OptionPosition {
  kOptLat = 0,
  kOptLon = 1,
  kOptStartLat = 2,
  kOptEndLat = 3,
  kOptStartLon = 4,
  kOptEndLon = 5,
  kOptScale = 6,
  kOptArea = 7,
  kOptPolite = 8,
  kOptMapsDir = 9,
  kOptPrefix = 10,
  kOptHelp = 11,
  kOptVerbose = 12,
  kOptSla = 13,
  kOptEla = 14,
  kOptSlo = 15,
  kOptElo = 16,
  kOptFormat = 17,
  // 18, 19 and 24 belong to the edition.
  kOptWgetParam = 20,
  kOptWgetParam2 = 21,
  kOptWorld = 22,
  kOptWorld2 = 23,
};

// The position of the table entry equal to `arg`, or -1.
int find_option(std::string_view arg, const Edition& edition);

// Reads arguments 1 onward into `settings`, left to right.  "-h" prints the
// help texts and ends the run with 0; a refused argument or value prints
// its message and ends the run with 4 to 8.
void parse_options(int argc, const char* const* argv, const Edition& edition,
                   RunSettings& settings, World& world);

}  // namespace tilegrab
