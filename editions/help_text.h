// Help texts: what "-h" prints, the usage text of the edition and then
// the example text.  They are printed as stored, never used as formats.
// The lines that both editions share live here; each edition puts its
// own usage together from them.
//
// The texts are the program's own and are kept word for word, though some
// of it looks wrong: "Nodr-South", "degrese and aafter point minutes",
// "degrease", "everywere", "parsms", the double blanks, and "If you need
// use proxy".  Every spelling they list is an option ("-slat", "--wld",
// "-nowld" and the others included), and the default scale they give is
// the real one.
#pragma once

#include <string>
#include <string_view>

#include "build_settings.h"
#include "fetch/proxy_hint.h"

namespace tilegrab::help {

// The first line of both usage texts; an empty line follows it.
inline constexpr std::string_view kSynopsis =
    "tilegrab [-la <latitude DD>] [-lo <longitude DD>]  [-slat, --start-lat "
    "<start latitude DD>] [-elat, --end-lat <end latitude D>] [-slon, "
    "--start-lon <start longitude D>] [-elon, --end-lon <end longitude D>]  "
    "[-sc <SCALE>] [-a <#>] [-p] [-md <DIR>] [-P <PREFIX>] [-h]\n";

// The option lines from "-la" to "-h", alike in both editions.
inline constexpr std::string_view kOptionLines =
    "  <-la <latitude D>> - Takes a latitude in format specified by -f switch "
    "and uses that as the latitude for the centerpoint of the area to be "
    "covered. This and '-lo', or '-sla', '-ela', '-slo', '-elo' is required.\n"
    "   <-lo <longitude D>> - Takes a longitude in format specified by -f "
    "switch and uses that as the longitude for the centerpoint of the area to "
    "be covered. This and '-la', or '-sla', '-ela', '-slo', '-elo' is "
    "required.\n"
    "  <-sla, --start-lat <start latitude D>> - Takes a latitude in format "
    "specified by -f switch and uses that as the start latitude for the area "
    "to be covered. This, '-ela', '-slo' and '-elo' or '-la' and '-lo' is "
    "required.\n"
    "  <-ela --end-lat <end latitude D>> - Takes a latitude in format "
    "specified by -f switch and uses that as the end latitude for the area to "
    "be covered. This, '-sla', '-slo' and '-elo' or '-la' and '-lo' is "
    "required.\n"
    "  <-slo --start-lon <start longitude D>> - Takes a longitude in format  "
    "specified by -f switch and uses that as the start longitude for the area "
    "to be covered. This, '-sla', '-ela' and '-elo' or '-la' and '-lo' is "
    "required.\n"
    "  <-elo, --end-lon <end longitude D>> - Takes a longitude in format  "
    "specified by -f switch and uses that as the end longitude for the area to "
    "be covered. This, '-sla', '-ela' and '-slo' or '-la' and '-lo' is "
    "required.\n"
    "  <-sc <SCALE>> - Scales of map(s) to download. Default: 3000000.\n"
    "  <-a <#>> - Area to cover. number of kilometers square around the "
    "centerpoint. You can use a single number for square area. Or you can use "
    "'#x#' to do a rectangle, where the first number is distance in km "
    "(East-West direction) and the second number is distance km (Nodr-South).\n"
    "  <-md <DIR>> - Override the default mapdir (maps/) with this value.\n"
    "  <-P <PREFIX>> - Takes a prefix string to be used as the start of all "
    "saved map files. Default: \"m\".\n"
    "  <-wld, --wld> - Do not use roadmap. Use relief map everywere.\n"
    "  <-nowld, --nowld> - Do not use relief map everywere.\n"
    "  <-h> Prints the usage page and exits.\n";

// The direct edition's last two option lines: "-v" with "-f", and "-r".
inline constexpr std::string_view kDirectTail =
    "  <-v> - shows wget output (for debug) <-f DM, -f Dd> - Specify "
    "Coordinates format. Where: -f DM (default) - means format DD.MMmm "
    "(degrese and aafter point minutes). -f Dd means format DD.dddd degrease "
    "in fixed decimal format;\n"
    "  <-r #> - specify map file resolution. Use -r 0 for low resolution "
    "(1332x1332 pixel). or -r 1 for high resolution (1998x1998 pixel). Default "
    "resolution 1332x1332.\n";

// The scrape edition's last three option lines: "-v", "-f", "-c" with "-si".
inline constexpr std::string_view kScrapeTail =
    "  <-v> - shows wget output (for debug).\n"
    " <-f DM, -f Dd> - Specify Coordinates format. Where: -f DM (default) - "
    "means format DD.MMmm (degrese and aafter point minutes). -f Dd means "
    "format DD.dddd degrease in fixed decimal format;\n"
    " <-c> - specify additional parsms for wget command. <-si> - specify "
    "signature for search in downloaded html file.\n";

// The example text, the same in both editions.
inline std::string example_text() {
  return std::string(
             "\n"
             "Examples:\n"
             "  tilegrab -sla 36.5 -ela 59.0 -slo -9.5 -elo 19.0 -sc 300000 "
             "-md /home/QtPalmtop/wayscope/maps/ -P m -r 1\n"
             "  tilegrab -la 47 -lo 1 -sc 300000 -a 3000x3000 -md "
             "/home/QtPalmtop/wayscope/maps/ -P m\n"
             "  If you need use proxy run Console (terminal) and enter:\n") +
         proxy_setup_lines();
}

// What "--version" prints: the version and the edition on the first line,
// then the hosts the edition was built to fetch from.
inline std::string version_text(std::string_view edition,
                                std::string_view hosts) {
  return "tilegrab " TILEGRAB_VERSION " (" + std::string(edition) +
         " edition)\n" + std::string(hosts) + "\n";
}

}  // namespace tilegrab::help
