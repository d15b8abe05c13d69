/*
 * Walks the command line from left to right and stores what it finds in the run settings. Each
 * argument is looked up in the edition's table, and its position decides whether it stands alone,
 * has a value that is skipped, or takes the next argument as its value. handle() then stores the
 * value, passes it to a reader that checks it, or leaves it to the edition. Later options
 * overwrite earlier ones, except wget parameters, which add up. Refused input and -h end the run
 * from inside the loop.
 */
#include "core/options.h"

#include <string>

#include "core/option_values.h"
#include "core/run_end.h"

namespace tilegrab {

namespace {

// Longest values the fixed fields of the settings were made for.
constexpr std::size_t kMapsDirMax = 147;
constexpr std::size_t kPrefixMax = 18;
constexpr std::size_t kWgetParamMax = 397;

// Positions listed here take no value. A new option without a value has to be added, or the loop
// would swallow the argument after it.
bool is_flag(int position) {
  return position == kOptPolite || position == kOptHelp ||
         position == kOptVerbose || position == kOptWorld ||
         position == kOptWorld2;
}

// "-a": one size for a square, or "#x#" for east-west by north-south.
void read_area(const std::string& value, RunSettings& s) {
  // "100" has no x, so both sides become 100. "100x50" is scanned as "100 50", giving 100
  // east-west and 50 north-south.
  std::string::size_type x = value.find('x');
  if (x == std::string::npos) {
    scan_number(value, s._areax);
    s._areay = s._areax;
    return;
  }
  std::string pair = value;
  // Replacing one character keeps the length, so the count returned by the first scan is a valid
  // offset for the second.
  pair[x] = ' ';
  // As with "%lf%lf": the second number is looked for only after the first.
  std::size_t used = scan_number(pair, s._areax);
  if (used != 0) scan_number(std::string_view(pair).substr(used), s._areay);
}

void read_maps_dir(const std::string& value, RunSettings& s, World& world) {
  // The limit applies to the value as typed, before a slash is added: 147 characters pass, 148 end
  // the run with 5.
  if (value.size() > kMapsDirMax)
    refuse(world, "\n*** Maps directory path too long.\n", 5);
  scan_word(value, s._CONFIG_DIR);
  // The test for empty comes first because back() must not be called on an empty string.
  if (s._CONFIG_DIR.empty() || s._CONFIG_DIR.back() != '/')
    s._CONFIG_DIR += '/';
}

void read_prefix(const std::string& value, RunSettings& s, World& world) {
  if (value.size() > kPrefixMax)
    refuse(world, "\n*** File prefix too long.\n", 6);
  scan_word(value, s._FILEPREFIX);
}

void read_format(const std::string& value, RunSettings& s, World& world) {
  // Only the second character counts: "Dd", "dd" and "MD" all mean DD.dddd.
  char c = value.size() >= 2 ? value[1] : '\0';
  // A value of one character or none arrives here as '\0' and is refused with 7.
  if (c == 'D' || c == 'd')
    s.inmin = false;
  else if (c == 'M' || c == 'm')
    s.inmin = true;
  else
    refuse(world, "\n*** Bad format switch. Use -f Dd or -f DM.\n", 7);
}

void add_wget_param(const std::string& value, RunSettings& s, World& world) {
  if (value.size() > kWgetParamMax)
    refuse(world, "\n*** Maps directory path too long.\n", 8);
  std::string word;
  scan_word(value, word);
  // Parameters collect over repeated options, so after a second one the message below shows both.
  s.AddiCommand += word;
  s.AddiCommand += ' ';
  world.print("\n Additional parameter to WGET: " + s.AddiCommand + "\n");
}

// Flags come with an empty value. Two spellings of the same option, such as kOptStartLat and
// kOptSla, share a branch and so write the same field.
void handle(int position, const std::string& value, const Edition& edition,
            RunSettings& s, World& world) {
  switch (position) {
    case kOptLat:
      scan_number(value, s._lat);
      break;
    case kOptLon:
      scan_number(value, s._lon);
      break;
    case kOptStartLat:
    case kOptSla:
      scan_number(value, s._slat);
      break;
    case kOptEndLat:
    case kOptEla:
      scan_number(value, s._endlat);
      break;
    case kOptStartLon:
    case kOptSlo:
      scan_number(value, s._slon);
      break;
    case kOptEndLon:
    case kOptElo:
      scan_number(value, s._endlon);
      break;
    case kOptScale:
      scan_integer(value, s._scale);
      break;
    case kOptArea:
      read_area(value, s);
      break;
    case kOptPolite:
      s._polite = true;
      break;
    case kOptMapsDir:
      read_maps_dir(value, s, world);
      break;
    case kOptPrefix:
      read_prefix(value, s, world);
      break;
    case kOptHelp:
      world.print(edition.usage);
      world.print(edition.example);
      // Needs no break: end_run throws, so control cannot fall into the next case.
      end_run(0);
    case kOptVerbose:
      // Removes the "-q" that talkwget starts with.
      s.talkwget.clear();
      break;
    case kOptFormat:
      read_format(value, s, world);
      break;
    case kOptWgetParam:
    case kOptWgetParam2:
      add_wget_param(value, s, world);
      break;
    case kOptWorld:
    case kOptWorld2:
      s._wld = true;
      world.print("\n Using World geografic map view.\n");
      break;
    default:
      // Positions without a case above, such as 18, 19 and 24, are left to the edition.
      edition.edition_option(position, value, s, world);
      break;
  }
}

}  // namespace

// Compares whole strings, so abbreviations do not match. If an entry appeared twice, the first
// position would win.
int find_option(std::string_view arg, const Edition& edition) {
  for (std::size_t i = 0; i < edition.par_index.size(); ++i)
    if (edition.par_index[i] == arg) return static_cast<int>(i);
  return -1;
}

void parse_options(int argc, const char* const* argv, const Edition& edition,
                   RunSettings& settings, World& world) {
  int i = 1;
  while (i < argc) {
    std::string_view arg = argv[i];
    int position = find_option(arg, edition);
    if (position < 0)
      refuse(world, "\n*** Unknow parameter: " + std::string(arg) + "\n", 4);
    if (is_flag(position)) {
      handle(position, std::string(), edition, settings, world);
      i += 1;
      continue;
    }
    // Tested before the check for a missing value, so this option may be the last argument.
    if (position == edition.unread_value_position) {
      i += 2;  // whatever follows, unread, if anything does
      continue;
    }
    if (i + 1 >= argc) {
      std::string message(arg);
      refuse(world, "\n*** Missing value for option: " + message + "\n", 4);
    }
    // The next argument is taken as it is, even with a leading dash, which lets "-lo -5" give a
    // negative longitude.
    handle(position, argv[i + 1], edition, settings, world);
    i += 2;
  }
}

}  // namespace tilegrab
