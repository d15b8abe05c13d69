#include "app/options.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/option_values.h"
#include "base/run_end.h"
#include "base/text_format.h"

namespace tilegrab {

namespace {

// Longest values the settings were made for.
constexpr std::size_t kMapsDirMax = 147;
constexpr std::size_t kPrefixMax = 18;
constexpr std::size_t kWgetArgMax = 397;
// The words of all -c and -C values together, each with the blank that
// follows it.  Every such option prints all the words so far, 33 bytes
// and the words, so what they print grows with the square of the words'
// length: at most about B * B / 2 + 33 * B bytes for B bytes of words
// (empty values, one blank each, are the worst).  2 KiB keeps it near
// 2 MB, and still holds five values of the longest kind.
constexpr std::size_t kWgetWordsMax = std::size_t{2} * 1024;

// Far beyond any tile's time, and within every integer's range of seconds
// on the clock.
constexpr int kTileTimeoutMax = 86400;

bool only_blanks(std::string_view text) {
  for (char c : text)
    if (!is_blank(c)) return false;
  return true;
}

std::string_view without_leading_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

// A value is read as it always was: its longest beginning that forms a
// number or a word ("47,5" as 47, "10km" as 10, "my maps/" as "my").  What
// that leaves unread, or a value of which nothing could be read, gets one
// warning on standard error.  `used` is what the reading consumed; `advice`
// (a sentence with its leading blank) ends the warning about a rest.
void warn_unless_read_whole(const OptionContext& context,
                            std::string_view value, std::size_t used,
                            std::string_view advice = {}) {
  std::string option(context.option);
  std::string shown = shown_on_one_line(value);
  if (used == 0) {
    context.console.print_error(
        text_format("tilegrab: warning: %s \"%s\": nothing of it could be "
                    "read, so the option is ignored.\n",
                    option.c_str(), shown.c_str()));
    return;
  }
  std::string_view rest = value.substr(used);
  if (only_blanks(rest)) return;
  std::string read =
      shown_on_one_line(without_leading_blanks(value.substr(0, used)));
  std::string ignored = shown_on_one_line(rest);
  std::string then(advice);
  context.console.print_error(
      text_format("tilegrab: warning: %s \"%s\" is read as \"%s\"; the rest, "
                  "\"%s\", is ignored.%s\n",
                  option.c_str(), shown.c_str(), read.c_str(), ignored.c_str(),
                  then.c_str()));
}

// A handler that reads a coordinate of the area into one field of the
// request.
template <double RunRequest::*field>
void read_area_number(OptionContext& context, const std::string& value) {
  context.request.area_given = true;
  warn_unless_read_whole(context, value,
                         scan_number(value, context.request.*field));
}

void read_scale(OptionContext& context, const std::string& value) {
  std::size_t used = scan_integer(value, context.request.requested_scale);
  warn_unless_read_whole(context, value, used);
  if (used != 0) context.request.requested_scales.clear();
}

// "--scales S1,S2,...": each item is read as "-sc" reads its value, and
// must be nothing but that number; one item that is not refuses the list.
void read_scales(OptionContext& context, const std::string& value) {
  std::vector<int> scales;
  std::string_view rest = value;
  for (;;) {
    std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    int scale = 0;
    std::size_t used = scan_integer(item, scale);
    if (used == 0 || !only_blanks(item.substr(used)))
      refuse(context.console,
             "\n*** Bad --scales list: " + value +
                 ". Give whole numbers separated by commas, such as "
                 "--scales 100000,300000.\n",
             ExitStatus::kBadScaleList);
    scales.push_back(scale);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  context.request.requested_scales = std::move(scales);
}

void read_track(OptionContext& context, const std::string& value) {
  context.request.track_path = value;
}

void read_polygon(OptionContext& context, const std::string& value) {
  context.request.polygon_path = value;
}

// "--width KM": kilometres on each side of the track, and around the
// polygon; 0 keeps the tiles the track crosses and those that meet the
// polygon.
void read_width(OptionContext& context, const std::string& value) {
  double km = 0;
  std::size_t used = scan_number(value, km);
  if (used == 0 || !only_blanks(std::string_view(value).substr(used)) ||
      !std::isfinite(km) || km < 0)
    refuse(context.console,
           "\n*** Bad --width value: " + value +
               ". Give the kilometres on each side of the track or around "
               "the polygon, 0 or more, such as --width 5.\n",
           ExitStatus::kBadWidth);
  context.request.track_width_km = km;
  context.request.width_given = true;
}

// "--tile-timeout SECONDS": how long one tile's whole download may take.
void read_tile_timeout(OptionContext& context, const std::string& value) {
  int seconds = 0;
  std::size_t used = scan_integer(value, seconds);
  if (used == 0 || !only_blanks(std::string_view(value).substr(used)) ||
      seconds < 1 || seconds > kTileTimeoutMax)
    refuse(context.console,
           "\n*** Bad --tile-timeout value: " + value +
               ". Give the seconds one tile's download may take, 1 to " +
               std::to_string(kTileTimeoutMax) +
               ", such as --tile-timeout 600.\n",
           ExitStatus::kBadTileTimeout);
  context.request.tile_timeout_seconds = seconds;
}

// A scale is the N of 1:N; below 1 there is no map to ask for (every
// such value used to snap to the finest scale without a word).
void check_scales(const RunRequest& request, Console& console) {
  std::vector<int> asked = request.requested_scales;
  if (asked.empty()) asked.push_back(request.requested_scale);
  for (int scale : asked)
    if (scale < 1)
      refuse(console,
             "\n*** Bad scale: " + std::to_string(scale) +
                 ". Give the N of the map scale 1:N, 1 or more, such as -sc "
                 "100000.\n",
             ExitStatus::kBadScale);
}

// What the options asked must make one run.
void check_together(const RunRequest& request, Console& console) {
  check_scales(request, console);
  if (request.track_path && request.area_given)
    refuse(console,
           "\n*** --track takes the place of the area options -la, -lo, -a "
           "and the borders: give either a track or an area.\n",
           ExitStatus::kOptionsApart);
  if (request.polygon_path && request.area_given)
    refuse(console,
           "\n*** --polygon takes the place of the area options -la, -lo, "
           "-a and the borders: give either a polygon or an area.\n",
           ExitStatus::kOptionsApart);
  if (!request.track_path && !request.polygon_path && request.width_given)
    refuse(console,
           "\n*** --width is the width along a track or the margin around a "
           "polygon: add --track FILE.gpx or --polygon FILE, or leave "
           "--width out.\n",
           ExitStatus::kOptionsApart);
}

// "-a": one size for a square, or "#x#" for east-west by north-south.
void read_area(OptionContext& context, const std::string& value) {
  RunRequest& r = context.request;
  r.area_given = true;
  std::string::size_type x = value.find('x');
  if (x == std::string::npos) {
    warn_unless_read_whole(context, value,
                           scan_number(value, r.area_east_west_km));
    r.area_north_south_km = r.area_east_west_km;
    return;
  }
  std::string pair = value;
  pair[x] = ' ';
  // As with "%lf%lf": the second number is looked for only after the first.
  std::size_t used = scan_number(pair, r.area_east_west_km);
  if (used != 0)
    used +=
        scan_number(std::string_view(pair).substr(used), r.area_north_south_km);
  warn_unless_read_whole(context, value, used);
}

void set_no_pause(OptionContext& context, const std::string&) {
  context.request.no_pause = true;
}

void read_maps_dir(OptionContext& context, const std::string& value) {
  if (value.size() > kMapsDirMax)
    refuse(context.console, "\n*** Maps directory path too long.\n",
           ExitStatus::kMapsDirTooLong);
  std::string& dir = context.request.maps_dir;
  warn_unless_read_whole(context, value, scan_word(value, dir));
  if (dir.empty() || dir.back() != '/') dir += '/';
}

void read_prefix(OptionContext& context, const std::string& value) {
  if (value.size() > kPrefixMax)
    refuse(context.console, "\n*** File prefix too long.\n",
           ExitStatus::kPrefixTooLong);
  warn_unless_read_whole(context, value,
                         scan_word(value, context.request.tile_prefix));
}

void print_help(OptionContext& context, const std::string&) {
  context.console.print(context.usage);
  context.console.print(context.example);
  end_run(ExitStatus::kDone);
}

// The help texts as "-h" prints them, and then a line on every long
// option.
void print_help_and_long_options(OptionContext& context, const std::string&) {
  context.console.print(context.usage);
  context.console.print(context.example);
  context.console.print(context.long_options);
  end_run(ExitStatus::kDone);
}

void print_version(OptionContext& context, const std::string&) {
  context.console.print(context.version);
  end_run(ExitStatus::kDone);
}

void let_wget_talk(OptionContext& context, const std::string&) {
  context.request.wget_verbosity.clear();
}

void read_format(OptionContext& context, const std::string& value) {
  // Only the second character counts: "Dd", "dd" and "MD" all mean DD.dddd.
  char c = value.size() >= 2 ? value[1] : '\0';
  if (c == 'D' || c == 'd')
    context.request.degrees_minutes = false;
  else if (c == 'M' || c == 'm')
    context.request.degrees_minutes = true;
  else
    refuse(context.console, "\n*** Bad format switch. Use -f Dd or -f DM.\n",
           ExitStatus::kBadFormatSwitch);
}

// How to give wget every word of `value`: each as the value of its own
// option, spelled as the user spelled it ("-c -T -c 300").
std::string one_option_per_word(std::string_view option,
                                std::string_view value) {
  std::string advice = " To give wget several words, give each its own ";
  advice += option;
  advice += ':';
  std::string word;
  for (std::size_t used = 0; (used = scan_word(value, word)) != 0;
       value.remove_prefix(used)) {
    advice += ' ';
    advice += option;
    advice += ' ';
    advice += shown_on_one_line(word);
  }
  advice += '.';
  return advice;
}

void add_wget_arg(OptionContext& context, const std::string& value) {
  // The maps-directory text is the message for this refusal too; kept as
  // it stands.
  if (value.size() > kWgetArgMax)
    refuse(context.console, "\n*** Maps directory path too long.\n",
           ExitStatus::kWgetArgTooLong);
  std::string word;
  std::size_t used = scan_word(value, word);
  std::string& args = context.request.extra_wget_args;
  if (args.size() + word.size() + 1 > kWgetWordsMax)
    refuse(context.console,
           text_format("\n*** The -c and -C words together pass %zu "
                       "characters, a blank after each counted: give wget "
                       "fewer words.\n",
                       kWgetWordsMax),
           ExitStatus::kWgetWordsTooLong);
  warn_unless_read_whole(context, value, used,
                         one_option_per_word(context.option, value));
  args += word;
  args += ' ';
  context.console.print("\n Additional parameter to WGET: " + args + "\n");
}

void use_world_map(OptionContext& context, const std::string&) {
  context.request.world_map = true;
  // "geografic": the confirmation's wording, kept as it stands.
  context.console.print("\n Using World geografic map view.\n");
}

// The road map is the default; this undoes an earlier "-wld", silently as
// the other flags are.
void use_road_map(OptionContext& context, const std::string&) {
  context.request.world_map = false;
}

template <ProgressChoice choice>
void choose_progress(OptionContext& context, const std::string&) {
  context.request.progress = choice;
}

void resume_run(OptionContext& context, const std::string&) {
  context.request.resume = true;
}

void list_only(OptionContext& context, const std::string&) {
  context.request.list_only = true;
}

void cover_area(OptionContext& context, const std::string&) {
  context.request.cover = true;
}

void allow_redirects(OptionContext& context, const std::string&) {
  context.request.allow_redirects = true;
}

// The rows both editions share; each edition adds its own (Edition::options).
// The help texts name "-slat", "-elat", "-slon", "-elon", "--wld", "-nowld",
// "--nowld" and "--help", so they are spellings here too; and the prompts
// for a missing border name "-start-lat", "-end-lat", "-start-lon" and
// "-end-lon".
constexpr OptionRow kSharedOptions[] = {
    {"-la", OptionRow::kValue, read_area_number<&RunRequest::centre_lat>},
    {"-lo", OptionRow::kValue, read_area_number<&RunRequest::centre_lon>},
    {"-sla -slat --start-lat -start-lat", OptionRow::kValue,
     read_area_number<&RunRequest::start_lat>, "D",
     "the area's south border, as -sla"},
    {"-ela -elat --end-lat -end-lat", OptionRow::kValue,
     read_area_number<&RunRequest::end_lat>, "D",
     "the area's north border, as -ela"},
    {"-slo -slon --start-lon -start-lon", OptionRow::kValue,
     read_area_number<&RunRequest::start_lon>, "D",
     "the area's west border, as -slo"},
    {"-elo -elon --end-lon -end-lon", OptionRow::kValue,
     read_area_number<&RunRequest::end_lon>, "D",
     "the area's east border, as -elo"},
    {"-sc", OptionRow::kValue, read_scale},
    {"-a", OptionRow::kValue, read_area},
    {"-p", OptionRow::kNoValue, set_no_pause},
    {"-md", OptionRow::kValue, read_maps_dir},
    {"-P", OptionRow::kValue, read_prefix},
    {"-h", OptionRow::kNoValue, print_help},
    {"--help", OptionRow::kNoValue, print_help_and_long_options, "",
     "the help of -h, then this list of long options"},
    {"-v", OptionRow::kNoValue, let_wget_talk},
    {"-f", OptionRow::kValue, read_format},
    {"-c -C", OptionRow::kValue, add_wget_arg},
    {"-wld -WLD --wld", OptionRow::kNoValue, use_world_map, "",
     "the world map set for every tile, as -wld"},
    {"-nowld --nowld", OptionRow::kNoValue, use_road_map, "",
     "the road map (the default), as -nowld"},
    {"--version", OptionRow::kNoValue, print_version, "",
     "the version, edition and hosts it was built for"},
    {"--progress", OptionRow::kNoValue,
     choose_progress<ProgressChoice::kAlways>, "",
     "progress on standard error, terminal or not"},
    {"--no-progress", OptionRow::kNoValue,
     choose_progress<ProgressChoice::kNever>, "", "no progress line"},
    {"--resume", OptionRow::kNoValue, resume_run, "",
     "leave alone the tiles already indexed with their PNG"},
    {"--list", OptionRow::kNoValue, list_only, "",
     "print the tiles instead of fetching them"},
    {"--cover", OptionRow::kNoValue, cover_area, "",
     "tiles that cover all of the area and none outside it"},
    {"--allow-redirects", OptionRow::kNoValue, allow_redirects, "",
     "let wget follow redirects, also to other hosts"},
    {"--scales", OptionRow::kValue, read_scales, "S1,S2,...",
     "several map scales, fetched one after the other"},
    {"--track", OptionRow::kValue, read_track, "FILE.gpx",
     "the maps along a GPX file's track instead of an area"},
    {"--polygon", OptionRow::kValue, read_polygon, "FILE",
     "the maps of a GeoJSON or KML file's polygons"},
    {"--width", OptionRow::kValue, read_width, "KM",
     "km beside the track (5), around the polygon (0)"},
    {"--tile-timeout", OptionRow::kValue, read_tile_timeout, "SECONDS",
     "longest a tile's download may take (default 600)"},
};
static_assert(long_options_told(kSharedOptions),
              "a row with a long spelling needs its line for --help");

const OptionRow* find_in(std::span<const OptionRow> rows,
                         std::string_view arg) {
  for (const OptionRow& row : rows)
    if (row.spelled(arg)) return &row;
  return nullptr;
}

}  // namespace

std::string shown_on_one_line(std::string_view value) {
  std::string shown;
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\n')
      shown += "\\n";
    else if ((byte < 0x20 && c != '\t') || byte == 0x7f)
      shown += text_format("\\x%02x", byte);
    else
      shown += c;
  }
  return shown;
}

std::span<const OptionRow> shared_options() { return kSharedOptions; }

std::string long_option_lines(const Edition& edition) {
  struct Line {
    std::string left;
    std::string_view help;
  };
  std::vector<Line> lines;
  std::size_t width = 0;
  for (std::span<const OptionRow> rows : {shared_options(), edition.options})
    for (const OptionRow& row : rows) {
      std::string left = row.long_spellings();
      if (left.empty()) continue;
      if (!row.value_name.empty()) left += " " + std::string(row.value_name);
      width = std::max(width, left.size());
      lines.push_back({std::move(left), row.long_help});
    }
  std::string text = "\nLong options:\n";
  for (const Line& line : lines)
    text += "  " + line.left + std::string(width - line.left.size() + 2, ' ') +
            std::string(line.help) + "\n";
  return text;
}

const OptionRow* find_option(std::string_view arg, const Edition& edition) {
  const OptionRow* row = find_in(kSharedOptions, arg);
  return row != nullptr ? row : find_in(edition.options, arg);
}

namespace {

// The coordinates that a note about their notation may name, in the order
// it looks at them.
struct NamedCoordinate {
  const char* option;
  double RunRequest::*field;
};
constexpr NamedCoordinate kCoordinates[] = {
    {"-la", &RunRequest::centre_lat}, {"-lo", &RunRequest::centre_lon},
    {"-sla", &RunRequest::start_lat}, {"-ela", &RunRequest::end_lat},
    {"-slo", &RunRequest::start_lon}, {"-elo", &RunRequest::end_lon},
};

// A pasted decimal such as 47.5 is, in the default notation, 47 degrees
// 50 minutes: one note per run says so, naming the first such value.
void note_degrees_minutes(const RunRequest& request, Console& console) {
  if (!request.degrees_minutes) return;
  for (const NamedCoordinate& c : kCoordinates) {
    double value = request.*c.field;
    if (value == kUnset || !std::isfinite(value)) continue;
    double whole = std::trunc(value);
    if (value == whole) continue;
    console.print_error(text_format(
        "tilegrab: note: %s %g is read as degrees and minutes (DD.MMmm), %g "
        "degrees %g minutes; -f Dd reads decimal degrees.\n",
        c.option, value, whole, std::fabs(value - whole) * 100));
    return;
  }
}

}  // namespace

void parse_options(int argc, const char* const* argv, const Edition& edition,
                   RunRequest& request, Console& console) {
  const std::string long_options = long_option_lines(edition);
  OptionContext context{request,         console,         edition.usage,
                        edition.example, edition.version, long_options};
  int i = 1;
  while (i < argc) {
    std::string_view arg = argv[i];
    const OptionRow* row = find_option(arg, edition);
    // "Unknow": the message's wording, kept as it stands.
    if (row == nullptr)
      refuse(console, "\n*** Unknow parameter: " + std::string(arg) + "\n",
             ExitStatus::kUnknownOption);
    std::string value;
    if (row->takes == OptionRow::kValue) {
      if (i + 1 >= argc)
        refuse(console,
               "\n*** Missing value for option: " + std::string(arg) + "\n",
               ExitStatus::kMissingValue);
      value = argv[i + 1];
    }
    context.option = arg;
    if (row->apply != nullptr) row->apply(context, value);
    i += row->takes == OptionRow::kNoValue ? 1 : 2;
  }
  check_together(request, console);
  note_degrees_minutes(request, console);
}

}  // namespace tilegrab
