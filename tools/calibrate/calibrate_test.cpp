/*
 * Runs the whole calibration program in-process on scratch maps directories and checks its status,
 * its two output streams and the files it leaves on disk. A test draws PNG tiles, writes a
 * maps.txt that names them, calls run through a small wrapper and compares the result with
 * expected texts and sorted directory listings. The last test calls the command-line parser
 * directly, since the options it fills are not visible from a run.
 */
#include "tools/calibrate/calibrate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "geo/index_line.h"
#include "tools/calibrate/test_tiles.h"
#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

struct Result {
  int status = 0;
  std::string out;
  std::string err;
};

Result run_with(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Result r;
  r.status = run(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A square tile at a scale of 300000. The tests use 900 pixels with it, and the text ends its own
// line, so calls can be joined with + to make an index.
std::string line(const std::string& name, int size, double lat, double lon) {
  return format_index_line({name, 300000, size, size, lat, lon});
}

// The names in `dir` and what each holds.
std::map<std::string, std::string> contents(const std::string& dir) {
  // directory_iterator gives the entries in no fixed order; the map sorts them by name, so that
  // two listings can be compared.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = read_text(entry.path().string());
  return files;
}

std::vector<std::string> names(const std::map<std::string, std::string>& m) {
  std::vector<std::string> out;
  out.reserve(m.size());
  for (const auto& [name, text] : m) out.push_back(name);
  return out;
}

// Gives each test an empty maps directory one level inside a scratch directory, which leaves room
// beside it for files that a run must not touch.
class CalibrateRun : public ::testing::Test {
 protected:
  void SetUp() override {
    maps = scratch.file("maps");
    std::filesystem::create_directory(maps);
  }
  void tile_png(const std::string& name, int size = 900) {
    testing::write_png(maps + "/" + name, size, size, 90, 160, 90);
  }

  ScratchDir scratch;
  std::string maps;
};

TEST_F(CalibrateRun, WritesTheDefaultFormatsBesideTheImagesSameBytesAgain) {
  tile_png("a.png");
  tile_png("b.png");
  write_text(maps + "/maps.txt",
             line("a.png", 900, 47.0, 8.0) + line("b.png", 900, 47.5, 8.5));
  // Without --format the run writes map, world and kml: .map, .pgw and .prj for each tile and one
  // maps.kml, so two tiles give 2 * 3 + 1 = 7 files.
  const Result first = run_with({maps});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out,
            maps + ": 2 tiles calibrated, 0 skipped; 7 files written\n");
  const auto written = contents(maps);
  EXPECT_EQ(names(written),
            (std::vector<std::string>{"a.map", "a.pgw", "a.png", "a.prj",
                                      "b.map", "b.pgw", "b.png", "b.prj",
                                      "maps.kml", "maps.txt"}));
  // rfind from position 0 can match only at the start, so 0 means that the file begins with this
  // text.
  EXPECT_EQ(
      written.at("a.map").rfind(
          "OziExplorer Map Data File Version 2.2\r\na.png\r\na.png\r\n", 0),
      0u);
  EXPECT_NE(written.at("maps.kml").find("<href>b.png</href>"),
            std::string::npos);

  // The second run meets its own output. Equal contents mean that it leaves each file with the
  // same bytes and adds no name, so nothing that varies between runs, such as the time, may go
  // into a file.
  const Result again = run_with({maps});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(contents(maps), written);
}

// Each bad line fails for a reason of its own. outside.png is a good image of the right size, so
// only its name can refuse it, and polar.png is not on disk, yet gets the latitude message: the
// ground is checked before the image is looked for.
TEST_F(CalibrateRun, NamesEachProblemAndWritesNothingOutside) {
  tile_png("good.png");
  tile_png("small.png", 100);
  write_text(maps + "/notpng.png", "GIF89a, not a PNG at all, a GIF");
  // A PNG beside the maps directory that a name with ../ would reach.
  testing::write_png(scratch.file("outside.png"), 900, 900, 1, 2, 3);
  write_text(maps + "/maps.txt",
             line("good.png", 900, 47.0, 8.0) +            // 1
                 "FRITZ broken\r\n" +                      // 2
                 line("missing.png", 900, 47.0, 9.0) +     // 3
                 line("small.png", 900, 46.0, 8.0) +       // 4
                 line("../outside.png", 900, 46.0, 9.0) +  // 5
                 line("good.png", 900, 47.0, 8.0) +        // 6: again
                 line("notpng.png", 900, 45.0, 8.0) +      // 7
                 line("polar.png", 900, 89.8, 8.0));       // 8
  const Result r = run_with({"--format", "map,world,kml,geojson,kmz", maps});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, maps + ": 1 tile calibrated, 6 skipped; 6 files written\n");
  const std::string at = "tilegrab-calibrate: " + maps + "/maps.txt:";
  std::istringstream lines(r.err);
  std::vector<std::string> err;
  for (std::string l; std::getline(lines, l);) err.push_back(l);
  ASSERT_EQ(err.size(), 6u) << r.err;
  EXPECT_EQ(err[0].rfind(at + "2: ", 0), 0u) << err[0];
  EXPECT_EQ(err[1],
            at + "3: " + maps + "/missing.png is missing; tile skipped");
  EXPECT_EQ(err[2], at + "4: " + maps +
                        "/small.png is 100x100 pixels, not the 900x900 that "
                        "the line gives; tile skipped");
  EXPECT_EQ(err[3], at + "5: tile name '../outside.png' leaves the maps "
                         "directory; tile skipped");
  EXPECT_EQ(err[4],
            at + "7: " + maps + "/notpng.png is not a PNG image; tile skipped");
  EXPECT_EQ(err[5], at + "8: the tile reaches beyond 90 degrees of latitude; "
                         "tile skipped");
  // A tile taken by its ../ name would have left files such as outside.map up here, beside
  // outside.png.
  EXPECT_EQ(names(contents(scratch.path())),
            (std::vector<std::string>{"maps", "outside.png"}));
  EXPECT_EQ(
      names(contents(maps)),
      (std::vector<std::string>{"good.map", "good.pgw", "good.png", "good.prj",
                                "maps.geojson", "maps.kml", "maps.kmz",
                                "maps.txt", "notpng.png", "small.png"}));
}

// Names that the files would hold changed (a control character as '?',
// bytes that are no UTF-8 as U+FFFD) or that would break a .map file's
// lines: two of them would point at one image that is not there.
TEST_F(CalibrateRun, SkipsTileNamesTheFilesCannotHoldAndNamesThemEscaped) {
  // A hex escape ends at the first character that is no hex digit, so \x01y is the byte 1 and a y,
  // and tab\there is a tab followed by here.
  const std::string odd[] = {"x\x01y.png", "x\x0cy.png", "cr\rlf.png",
                             "tab\there.png", "bad\xFF.png"};
  tile_png("good.png");
  std::string index = line("good.png", 900, 47.0, 8.0);
  for (const std::string& name : odd) {
    tile_png(name);
    index += line(name, 900, 46.0, 8.0);
  }
  write_text(maps + "/maps.txt", index);
  const Result r = run_with({"--format", "map,kml,geojson", maps});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, maps + ": 1 tile calibrated, 5 skipped; 3 files written\n");
  const std::string at = "tilegrab-calibrate: " + maps + "/maps.txt:";
  // All of err is compared: the odd bytes appear as \x and two upper-case digits, so a name cannot
  // break a message in two.
  EXPECT_EQ(r.err,
            at +
                "2: tile name 'x\\x01y.png' holds a control character; "
                "tile skipped\n" +
                at +
                "3: tile name 'x\\x0Cy.png' holds a control character; "
                "tile skipped\n" +
                at +
                "4: tile name 'cr\\x0Dlf.png' holds a control character; "
                "tile skipped\n" +
                at +
                "5: tile name 'tab\\x09here.png' holds a control character; "
                "tile skipped\n" +
                at +
                "6: tile name 'bad\\xFF.png' is not UTF-8; tile skipped\n");
  const std::string kml = read_text(maps + "/maps.kml");
  EXPECT_NE(kml.find("good.png"), std::string::npos);
  // x?y is what both of the first two names would turn into. EF BF BD is U+FFFD in UTF-8, which
  // would replace the byte FF.
  for (const char* changed : {"x?y", "cr?lf", "tab?here", "bad\xEF\xBF\xBD"})
    EXPECT_EQ(kml.find(changed), std::string::npos) << changed;
  EXPECT_EQ(read_text(maps + "/maps.geojson").find("\\u00"), std::string::npos);
  std::vector<std::string> maps_files;
  for (const auto& [name, text] : contents(maps))
    if (name.ends_with(".map")) maps_files.push_back(name);
  EXPECT_EQ(maps_files, (std::vector<std::string>{"good.map"}));
}

TEST_F(CalibrateRun, WritesIntoTheOutputDirectoryOnly) {
  tile_png("a.png");
  write_text(maps + "/maps.txt", line("a.png", 900, 47.0, 8.0));
  const std::string out_dir = scratch.file("out");
  std::filesystem::create_directory(out_dir);
  const auto before = contents(maps);
  const Result r = run_with({"-o", out_dir, "--format=geojson,kml", maps});
  EXPECT_EQ(r.status, 0) << r.err;
  // The summary names the directory written to, not the one read. geojson and kml are one file
  // each, however many tiles there are.
  EXPECT_EQ(r.out,
            out_dir + ": 1 tile calibrated, 0 skipped; 2 files written\n");
  EXPECT_EQ(contents(maps), before);
  EXPECT_EQ(names(contents(out_dir)),
            (std::vector<std::string>{"maps.geojson", "maps.kml"}));
}

// A run that needs another number of archives than the last one removes
// the last one's: regular files at the names this program writes, up to
// the first name not there.
TEST_F(CalibrateRun, RemovesTheArchivesOfAnEarlierRun) {
  tile_png("a.png");
  write_text(maps + "/maps.txt", line("a.png", 900, 47.0, 8.0));
  write_text(maps + "/maps-1.kmz", "the first of three");
  write_text(maps + "/maps-2.kmz", "the second of three");
  // A directory is no regular file, so the search ends at 3 and does not get to 4 or to the link
  // at 9.
  std::filesystem::create_directory(maps + "/maps-3.kmz");
  write_text(maps + "/maps-4.kmz", "after a name that is no file: kept");
  write_text(scratch.file("outside.kmz"), "another file");
  ASSERT_EQ(symlink(scratch.file("outside.kmz").c_str(),
                    (maps + "/maps-9.kmz").c_str()),
            0);
  const Result r = run_with({"--format", "kmz", maps});
  EXPECT_EQ(r.status, 0) << r.err;
  // The one tile fits in one archive, which is then maps.kmz without a number. The removals are
  // told on err, yet the status stays 0.
  EXPECT_EQ(r.out, maps + ": 1 tile calibrated, 0 skipped; 1 file written\n");
  EXPECT_EQ(r.err, "tilegrab-calibrate: removed " + maps +
                       "/maps-1.kmz, an archive of an earlier run\n"
                       "tilegrab-calibrate: removed " +
                       maps + "/maps-2.kmz, an archive of an earlier run\n");
  std::vector<std::string> archives;
  for (const auto& entry : std::filesystem::directory_iterator(maps))
    if (entry.path().extension() == ".kmz")
      archives.push_back(entry.path().filename().string());
  std::sort(archives.begin(), archives.end());
  EXPECT_EQ(archives, (std::vector<std::string>{"maps-3.kmz", "maps-4.kmz",
                                                "maps-9.kmz", "maps.kmz"}));
  EXPECT_EQ(read_text(scratch.file("outside.kmz")), "another file");
}

// A run killed while it wrote (SIGKILL) leaves its parts of files; the
// next run removes those of the files it writes, and no other.
TEST_F(CalibrateRun, RemovesWhatAKilledRunLeftUnfinished) {
  tile_png("a.png");
  write_text(maps + "/maps.txt", line("a.png", 900, 47.0, 8.0));
  // A part is named after its final file, with .tilegrab-part- and six characters added. This run
  // writes no archive and the index has no tile b, yet both of those parts go: the final name only
  // has to be of a kind that this program writes.
  const std::vector<std::string> left = {
      "a.map.tilegrab-part-Ab12cD", "maps.kml.tilegrab-part-000000",
      "maps-2.kmz.tilegrab-part-qwerty", "b.prj.tilegrab-part-zzzzzz"};
  // These stay: the first two would end up as .png, which this program does not write, and the
  // last lacks the .tilegrab-part- marker.
  const std::vector<std::string> others = {"overview.png.tilegrab-part-Ab12cD",
                                           "a.png.tilegrab-part-Ab12cD",
                                           "a.map.Ab12cD"};
  for (const auto& name : left) write_text(maps + "/" + name, "unfinished");
  for (const auto& name : others) write_text(maps + "/" + name, "another's");
  const Result r = run_with({maps});
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.err);
  std::vector<std::string> err;
  for (std::string l; std::getline(lines, l);) err.push_back(l);
  std::sort(err.begin(), err.end());
  std::vector<std::string> expected;
  expected.reserve(left.size());
  for (const auto& name : left)
    expected.push_back("tilegrab-calibrate: removed " + maps + "/" + name +
                       ", left unfinished by a run that was killed");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(err, expected);
  const auto files = contents(maps);
  for (const auto& name : left) EXPECT_EQ(files.count(name), 0u) << name;
  for (const auto& name : others) EXPECT_EQ(files.count(name), 1u) << name;
  EXPECT_EQ(files.count("a.map"), 1u);
}

// These runs get a well-formed command line and fail later, so they end with 1 and not with the 2
// of a mistake in the arguments.
TEST_F(CalibrateRun, EndsWithOneWhenThereIsNothingToCalibrate) {
  struct Case {
    const char* index;  // nullptr: none
    std::vector<std::string> extra_args;
    std::string message;
  } cases[] = {
      {nullptr,
       {},
       "cannot read the map index " + maps +
           "/maps.txt: No such file or directory; name a maps directory that "
           "tilegrab wrote\n"},
      {"",
       {},
       "the map index " + maps +
           "/maps.txt is empty; run tilegrab for the area first\n"},
      {"FRITZ x\r\n",
       {},
       "no line of " + maps +
           "/maps.txt names a tile in place; nothing written\n"},
      {"FRITZ x\r\n",
       {"-o", scratch.file("none")},
       "cannot write into " + scratch.file("none") +
           ": No such file or directory; name a directory that exists\n"},
      {"FRITZ x\r\n",
       {"-o", maps + "/maps.txt"},
       "cannot write into " + maps +
           "/maps.txt: not a directory; name a directory that exists\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The cases share one directory, so the index of the case before has to go. remove does not
    // mind when there is none, as in the first round.
    std::filesystem::remove(maps + "/maps.txt");
    if (c.index) write_text(maps + "/maps.txt", c.index);
    std::vector<std::string> args = c.extra_args;
    args.push_back(maps);
    const Result r = run_with(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The message is looked for anywhere in err, since a broken line such as FRITZ x can bring a
    // message of its own.
    EXPECT_NE(r.err.find("tilegrab-calibrate: " + c.message), std::string::npos)
        << r.err;
  }
}

// -1 means that the run goes on, and only then are the options compared; 2 is a mistake, told on
// err and followed by the usage line.
TEST(CalibrateCommandLine, ReadsTheFormatsAndRefusesMistakes) {
  const std::string usage =
      "usage: tilegrab-calibrate [--format LIST] [-o DIR] [--] MAPS_DIR\n";
  struct Case {
    // After -- a word is the directory even with a dash in front, as -maps is here.
    std::vector<std::string> args;
    int status;
    // Bits of Format, 1 + 2 + 4 = 7 by default. A format named twice sets its bit once:
    // geojson,map,geojson gives 16 + 1 = 17.
    unsigned formats;
    std::string output_dir, maps_dir, err;
  } cases[] = {
      {{"maps"}, -1, kMap | kWorld | kKml, "", "maps", ""},
      {{"--format", "kmz", "maps"}, -1, kKmz, "", "maps", ""},
      {{"--format=geojson,map,geojson", "-o", "out", "--", "-maps"},
       -1,
       kGeojson | kMap,
       "out",
       "-maps",
       ""},
      {{"-oout", "maps"}, -1, kMap | kWorld | kKml, "out", "maps", ""},
      {{},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: no maps directory named\n" + usage},
      {{"a", "b"},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: one maps directory only, not also 'b'\n" + usage},
      {{"--format", "png", "maps"},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: --format takes formats from map, world, kml, kmz "
       "and geojson separated by commas, not 'png'\n" +
           usage},
      {{"--format=map,,kml", "maps"},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: --format takes formats from map, world, kml, kmz "
       "and geojson separated by commas, not 'map,,kml'\n" +
           usage},
      {{"--format="},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: --format takes formats from map, world, kml, kmz "
       "and geojson separated by commas, not ''\n" +
           usage},
      {{"-o", "", "maps"},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: -o takes the directory to write the files in\n" +
           usage},
      {{"--formats", "kml", "maps"},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: unknown option --formats\n" + usage},
      {{"--formats=kml", "maps"},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: unknown option --formats\n" + usage},
      {{"--format"},
       2,
       0,
       "",
       "",
       "tilegrab-calibrate: option --format needs a value\n" + usage},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.args) words += "'" + a + "' ";
    SCOPED_TRACE(words);
    Options options;
    std::ostringstream out, err;
    EXPECT_EQ(parse_command_line(c.args, options, out, err), c.status);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
    if (c.status < 0) {
      EXPECT_EQ(options.formats, c.formats);
      EXPECT_EQ(options.output_dir, c.output_dir);
      EXPECT_EQ(options.maps_dir, c.maps_dir);
    }
  }
  // --help and --version end the run with 0 on their own, without a maps directory, and write to
  // out.
  const Result help = run_with({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage, 0), 0u);
  EXPECT_NE(help.out.find("  --format LIST  the formats"), std::string::npos);
  const Result version = run_with({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tilegrab-calibrate ", 0), 0u);
}

}  // namespace
}  // namespace tilegrab
