#include "app/options.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/option_values.h"
#include "base/run_end.h"

namespace tilegrab {

namespace {

// Longest values the settings were made for.
constexpr std::size_t kMapsDirMax = 147;
constexpr std::size_t kPrefixMax = 18;
constexpr std::size_t kWgetArgMax = 397;

// Statuses of the refusals of the scale list, the track width and the
// options that do not go together.
constexpr int kBadScaleList = 16;
constexpr int kBadWidth = 17;
constexpr int kOptionsApart = 18;  // options that do not go together

// A handler that reads a coordinate of the area into one field of the
// request.
template <double RunRequest::*field>
void read_area_number(OptionContext& context, const std::string& value) {
  context.request.area_given = true;
  scan_number(value, context.request.*field);
}

void read_scale(OptionContext& context, const std::string& value) {
  if (scan_integer(value, context.request.requested_scale) != 0)
    context.request.requested_scales.clear();
}

bool only_blanks(std::string_view text) {
  for (char c : text)
    if (!is_blank(c)) return false;
  return true;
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
      refuse(context.world,
             "\n*** Bad --scales list: " + value +
                 ". Give whole numbers separated by commas, such as "
                 "--scales 100000,300000.\n",
             kBadScaleList);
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
    refuse(context.world,
           "\n*** Bad --width value: " + value +
               ". Give the kilometres on each side of the track or around "
               "the polygon, 0 or more, such as --width 5.\n",
           kBadWidth);
  context.request.track_width_km = km;
  context.request.width_given = true;
}

// What the options asked must make one run.
void check_together(const RunRequest& request, World& world) {
  if (request.track_path && request.area_given)
    refuse(world,
           "\n*** --track takes the place of the area options -la, -lo, -a "
           "and the borders: give either a track or an area.\n",
           kOptionsApart);
  if (request.polygon_path && request.area_given)
    refuse(world,
           "\n*** --polygon takes the place of the area options -la, -lo, "
           "-a and the borders: give either a polygon or an area.\n",
           kOptionsApart);
  if (!request.track_path && !request.polygon_path && request.width_given)
    refuse(world,
           "\n*** --width is the width along a track or the margin around a "
           "polygon: add --track FILE.gpx or --polygon FILE, or leave "
           "--width out.\n",
           kOptionsApart);
}

// "-a": one size for a square, or "#x#" for east-west by north-south.
void read_area(OptionContext& context, const std::string& value) {
  RunRequest& r = context.request;
  r.area_given = true;
  std::string::size_type x = value.find('x');
  if (x == std::string::npos) {
    scan_number(value, r.area_east_west_km);
    r.area_north_south_km = r.area_east_west_km;
    return;
  }
  std::string pair = value;
  pair[x] = ' ';
  // As with "%lf%lf": the second number is looked for only after the first.
  std::size_t used = scan_number(pair, r.area_east_west_km);
  if (used != 0)
    scan_number(std::string_view(pair).substr(used), r.area_north_south_km);
}

void set_no_pause(OptionContext& context, const std::string&) {
  context.request.no_pause = true;
}

void read_maps_dir(OptionContext& context, const std::string& value) {
  if (value.size() > kMapsDirMax)
    refuse(context.world, "\n*** Maps directory path too long.\n", 5);
  std::string& dir = context.request.maps_dir;
  scan_word(value, dir);
  if (dir.empty() || dir.back() != '/') dir += '/';
}

void read_prefix(OptionContext& context, const std::string& value) {
  if (value.size() > kPrefixMax)
    refuse(context.world, "\n*** File prefix too long.\n", 6);
  scan_word(value, context.request.tile_prefix);
}

void print_help(OptionContext& context, const std::string&) {
  context.world.print(context.usage);
  context.world.print(context.example);
  end_run(0);
}

void print_version(OptionContext& context, const std::string&) {
  context.world.print(context.version);
  end_run(0);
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
    refuse(context.world, "\n*** Bad format switch. Use -f Dd or -f DM.\n", 7);
}

void add_wget_arg(OptionContext& context, const std::string& value) {
  // The maps-directory text is the message for this refusal too; kept as
  // it stands.
  if (value.size() > kWgetArgMax)
    refuse(context.world, "\n*** Maps directory path too long.\n", 8);
  std::string word;
  scan_word(value, word);
  std::string& args = context.request.extra_wget_args;
  args += word;
  args += ' ';
  context.world.print("\n Additional parameter to WGET: " + args + "\n");
}

void use_world_map(OptionContext& context, const std::string&) {
  context.request.world_map = true;
  // "geografic": the confirmation's wording, kept as it stands.
  context.world.print("\n Using World geografic map view.\n");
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

// The rows both editions share; each edition adds its own (Edition::options).
// The help texts name "-slat", "-elat", "-slon", "-elon", "--wld", "-nowld",
// "--nowld" and "--help", so they are spellings here too.
constexpr OptionRow kSharedOptions[] = {
    {"-la", OptionRow::kValue, read_area_number<&RunRequest::centre_lat>},
    {"-lo", OptionRow::kValue, read_area_number<&RunRequest::centre_lon>},
    {"-sla -slat --start-lat", OptionRow::kValue,
     read_area_number<&RunRequest::start_lat>},
    {"-ela -elat --end-lat", OptionRow::kValue,
     read_area_number<&RunRequest::end_lat>},
    {"-slo -slon --start-lon", OptionRow::kValue,
     read_area_number<&RunRequest::start_lon>},
    {"-elo -elon --end-lon", OptionRow::kValue,
     read_area_number<&RunRequest::end_lon>},
    {"-sc", OptionRow::kValue, read_scale},
    {"-a", OptionRow::kValue, read_area},
    {"-p", OptionRow::kNoValue, set_no_pause},
    {"-md", OptionRow::kValue, read_maps_dir},
    {"-P", OptionRow::kValue, read_prefix},
    {"-h --help", OptionRow::kNoValue, print_help},
    {"-v", OptionRow::kNoValue, let_wget_talk},
    {"-f", OptionRow::kValue, read_format},
    {"-c -C", OptionRow::kValue, add_wget_arg},
    {"-wld -WLD --wld", OptionRow::kNoValue, use_world_map},
    {"-nowld --nowld", OptionRow::kNoValue, use_road_map},
    {"--version", OptionRow::kNoValue, print_version},
    {"--progress", OptionRow::kNoValue,
     choose_progress<ProgressChoice::kAlways>},
    {"--no-progress", OptionRow::kNoValue,
     choose_progress<ProgressChoice::kNever>},
    {"--resume", OptionRow::kNoValue, resume_run},
    {"--list", OptionRow::kNoValue, list_only},
    {"--scales", OptionRow::kValue, read_scales},
    {"--track", OptionRow::kValue, read_track},
    {"--polygon", OptionRow::kValue, read_polygon},
    {"--width", OptionRow::kValue, read_width},
};

const OptionRow* find_in(std::span<const OptionRow> rows,
                         std::string_view arg) {
  for (const OptionRow& row : rows)
    if (row.spelled(arg)) return &row;
  return nullptr;
}

}  // namespace

std::span<const OptionRow> shared_options() { return kSharedOptions; }

const OptionRow* find_option(std::string_view arg, const Edition& edition) {
  const OptionRow* row = find_in(kSharedOptions, arg);
  return row != nullptr ? row : find_in(edition.options, arg);
}

void parse_options(int argc, const char* const* argv, const Edition& edition,
                   RunRequest& request, World& world) {
  OptionContext context{request, world, edition.usage, edition.example,
                        edition.version};
  int i = 1;
  while (i < argc) {
    std::string_view arg = argv[i];
    const OptionRow* row = find_option(arg, edition);
    // "Unknow": the message's wording, kept as it stands.
    if (row == nullptr)
      refuse(world, "\n*** Unknow parameter: " + std::string(arg) + "\n", 4);
    std::string value;
    if (row->takes == OptionRow::kValue) {
      if (i + 1 >= argc)
        refuse(world,
               "\n*** Missing value for option: " + std::string(arg) + "\n", 4);
      value = argv[i + 1];
    }
    if (row->apply != nullptr) row->apply(context, value);
    i += row->takes == OptionRow::kNoValue ? 1 : 2;
  }
  check_together(request, world);
}

}  // namespace tilegrab
