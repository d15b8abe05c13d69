/*
 * Checks the conversion at three levels: the path and file functions called directly, run() with
 * lists of arguments, and the built program started as a child process. The conversion tests
 * encode a picture made in memory as a GIF in a scratch directory, convert it, then read the PNG
 * back and compare the two pictures or the files' bytes. Listing the directory afterwards shows at
 * once which files were written, deleted or left behind. The failure cases and the command lines
 * are tables, whose rows each start from a scratch directory of their own.
 */
#include "tools/gif2png/convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "build_settings.h"
#include "tools/gif2png/files.h"
#include "tools/gif2png/gif_reader.h"
#include "tools/gif2png/test_images.h"

// POSIX leaves it to the program to declare this; spawn() hands it on so that the child gets the
// same environment.
extern char** environ;

namespace gif2png {
namespace {

using fixtures::encode_gif;
using fixtures::exists;
using fixtures::first_difference;
using fixtures::pattern;
using fixtures::PngContents;
using fixtures::read_bytes;
using fixtures::ScratchDir;
using fixtures::write_bytes;

// The picture in the PNG at `path`, or a failed test.
IndexedImage png_picture(const std::string& path) {
  PngContents contents;
  std::string error;
  // An ASSERT cannot stand in a function that returns a value, so after a failed read the test
  // goes on and compares whatever `contents` holds.
  EXPECT_TRUE(read_png(read_bytes(path), &contents, &error))
      << path << ": " << error;
  return contents.image;
}

// What the picture looks like once -O has written it.
IndexedImage png_picture_of(const IndexedImage& image) {
  // Tests that convert with Effort::kBest compare with this; those at normal effort compare with
  // the picture itself.
  return with_used_colours(image);
}

IndexedImage small_picture() {
  IndexedImage image = pattern(19, 14, 3);
  image.transparent = 5;
  return image;
}

TEST(PngPathFor, ReplacesTheGifSuffixOrAppends) {
  // Only a suffix at the very end counts: "dir.gif/TILE.GIF" keeps its directory's name,
  // "tile.gif.part" has its ".gif" too early and gets ".png" appended, and "gif" has no dot. A
  // name that is nothing but the suffix, ".gif", becomes ".png".
  const std::pair<const char*, const char*> cases[] = {
      {"m198-47.0000-1.0000.gif", "m198-47.0000-1.0000.png"},
      {"maps/tile.gif", "maps/tile.png"},
      {"dir.gif/TILE.GIF", "dir.gif/TILE.png"},
      {"tile.Gif", "tile.png"},
      {"tile", "tile.png"},
      {"tile.gif.part", "tile.gif.part.png"},
      {"gif", "gif.png"},
      {".gif", ".png"},
  };
  for (const auto& [gif, png] : cases) EXPECT_EQ(png_path_for(gif), png) << gif;
}

TEST(ConvertFile, WritesAPixelExactPngOfAFullSizeTile) {
  ScratchDir dir;
  // 1998 by 1998 is 3,992,004 pixels, against 266 in small_picture().
  const IndexedImage tile = pattern(1998, 1998, 8);
  const std::string gif = dir.file("m198-47.0000-1.0000.gif");
  write_bytes(gif, encode_gif(tile));
  Options options;
  options.effort = Effort::kBest;
  std::string error;
  ASSERT_TRUE(convert_file(gif, options, &error)) << error;
  EXPECT_EQ(first_difference(png_picture(dir.file("m198-47.0000-1.0000.png")),
                             png_picture_of(tile)),
            "");
  EXPECT_TRUE(exists(gif)) << "the GIF goes only with -d";
}

TEST(ConvertFile, DeletesTheGifAfterWritingItsPng) {
  ScratchDir dir;
  const IndexedImage image = small_picture();
  const std::string gif = dir.file("tile.gif");
  write_bytes(gif, encode_gif(image, true));
  // Five bytes that are no PNG: if they were left in place, reading the picture back below would
  // fail.
  write_bytes(dir.file("tile.png"), {'s', 't', 'a', 'l', 'e'});
  Options options;
  options.delete_gif = true;
  std::string error;
  ASSERT_TRUE(convert_file(gif, options, &error)) << error;
  EXPECT_EQ(first_difference(png_picture(dir.file("tile.png")), image), "");
  // The exact list shows both that the GIF is gone and that no temporary file stayed beside the
  // PNG.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"tile.png"});
}

// One row of the failure table. `make` runs inside the test, on a fresh directory, so a row holds
// no files until its test runs.
struct Failure {
  const char* name;
  // Makes the case in `dir` and returns the file to convert.
  std::function<std::string(const ScratchDir& dir)> make;
  // Looked for anywhere in the message, so it may be just the part of the text that does not
  // depend on the path.
  const char* reason;
  bool needs_permissions;  // meaningless when permissions do not bind us
};

std::string truncated(const ScratchDir& dir) {
  std::vector<uint8_t> gif = encode_gif(small_picture());
  // Cuts the end and leaves the start, so the file is still recognised as a GIF. The encoded
  // picture must be longer than 20 bytes, or the subtraction would wrap round to a huge size.
  gif.resize(gif.size() - 20);
  write_bytes(dir.file("tile.gif"), gif);
  return dir.file("tile.gif");
}

std::string html_page(const ScratchDir& dir) {
  const std::string page = "<html><body>404 Not Found</body></html>\n";
  write_bytes(dir.file("tile.gif"),
              std::vector<uint8_t>(page.begin(), page.end()));
  return dir.file("tile.gif");
}

// Mode 0 stops the file from being opened, but stat() needs no permission on the file itself, so
// the test can still see that it is a regular file.
std::string unreadable(const ScratchDir& dir) {
  write_bytes(dir.file("tile.gif"), encode_gif(small_picture()));
  ::chmod(dir.file("tile.gif").c_str(), 0);
  return dir.file("tile.gif");
}

std::string a_directory(const ScratchDir& dir) {
  std::filesystem::create_directory(dir.file("tile.gif"));
  return dir.file("tile.gif");
}

// Makes nothing, so the listing before and after the run must both be empty.
std::string missing(const ScratchDir& dir) { return dir.file("tile.gif"); }

// Mode 0555 still lets the GIF be found and read, but no name can be added to the directory or
// removed from it. The GIF therefore has to be written before the chmod, and the test restores
// 0700 after the run.
std::string in_unwritable_dir(const ScratchDir& dir) {
  write_bytes(dir.file("tile.gif"), encode_gif(small_picture()));
  ::chmod(dir.path().c_str(), 0555);
  return dir.file("tile.gif");
}

std::string png_name_taken(const ScratchDir& dir) {
  write_bytes(dir.file("tile.gif"), encode_gif(small_picture()));
  std::filesystem::create_directory(dir.file("tile.png"));
  // With a file inside, the directory can be neither removed by a plain rmdir nor replaced by a
  // rename.
  write_bytes(dir.file("tile.png/keep"), {'x'});
  return dir.file("tile.gif");
}

// A valid tile followed by junk up to one byte more than 64 MiB (a hole
// in the file, so that it costs no disk).
std::string too_large(const ScratchDir& dir) {
  write_bytes(dir.file("tile.gif"), encode_gif(small_picture()));
  // The size is 67,108,864 + 1 bytes, the smallest that is over the limit. off_t{64} makes the
  // shift happen in the file size's own type. A failure throws because an ASSERT cannot be used in
  // a function that returns a string.
  if (::truncate(dir.file("tile.gif").c_str(), (off_t{64} << 20) + 1) != 0)
    throw std::runtime_error("cannot make the large GIF");
  return dir.file("tile.gif");
}

class ConvertFailure : public ::testing::TestWithParam<Failure> {};

// Every failure: one line naming the file and the reason, status 1, the
// GIF as it was, no PNG and no temporary file.
TEST_P(ConvertFailure, ReportsItAndKeepsTheGif) {
  const Failure& c = GetParam();
  // Root would read the GIF or write the PNG in spite of the mode bits, so the expected failure
  // would not happen.
  if (c.needs_permissions && ::geteuid() == 0)
    GTEST_SKIP() << "running as root, whom file permissions do not stop";
  ScratchDir dir;
  const std::string gif = c.make(dir);
  // Taken after `make`, so it includes what the case itself put there, such as the directory that
  // takes the PNG's name.
  const std::vector<std::string> before = dir.names();
  // The GIF's bytes, read past the permissions the case may have taken.
  struct stat st;
  // `st` is looked at only if stat() succeeded. A missing file and a directory both give false,
  // and the comparisons of bytes are then skipped.
  const bool gif_is_file = ::stat(gif.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  std::vector<uint8_t> gif_bytes;
  if (gif_is_file) {
    ::chmod(gif.c_str(), 0600);
    // The file is readable only for this moment: the mode is put back before run(), which must
    // meet the permissions the case set. The mask 07777 drops the file type bits that st_mode also
    // holds.
    gif_bytes = read_bytes(gif);
    ::chmod(gif.c_str(), st.st_mode & 07777);
  }

  std::ostringstream err;
  std::ostringstream out;
  // With -d a successful run would delete the GIF, so finding it afterwards shows that the failure
  // is what kept it.
  EXPECT_EQ(run({"-O", "-d", gif}, out, err), 1);
  const std::string expected_start = "gif2png: " + gif + ": ";
  const std::string message = err.str();
  EXPECT_EQ(message.substr(0, expected_start.size()), expected_start)
      << message;
  EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  // find() gives the first newline, so this holds only if that is also the last character. An
  // empty message would pass too, as npos equals size() - 1 there, but the check of the start has
  // already failed by then.
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;

  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(dir.names(), before) << "no PNG, no temporary file, GIF kept";
  if (gif_is_file) {
    ::chmod(gif.c_str(), 0600);
    EXPECT_EQ(read_bytes(gif), gif_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Each, ConvertFailure,
    ::testing::Values(
        Failure{"not a GIF", html_page, "not a GIF file", false},
        Failure{"truncated GIF", truncated, "truncated GIF", false},
        Failure{"GIF above 64 MiB", too_large,
                "larger than 64 MiB, far more than any map tile; not "
                "converted (check what was downloaded)",
                false},
        Failure{"missing GIF", missing, "cannot read it: No such file", false},
        Failure{"GIF name of a directory", a_directory,
                "cannot read it: Is a directory", false},
        Failure{"unreadable GIF", unreadable,
                "cannot read it: Permission denied", true},
        Failure{"unwritable directory", in_unwritable_dir, "cannot write ",
                true},
        Failure{"PNG name taken by a directory", png_name_taken,
                "cannot write ", false}),
    [](const ::testing::TestParamInfo<Failure>& param) {
      // Test names may hold only letters, digits and underscores and must differ from one another:
      // "GIF above 64 MiB" becomes "GIF_above_64_MiB". Two names that differ only in punctuation
      // would clash.
      std::string name;
      for (const char* p = param.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(Run, ConvertsTheOthersWhenOneFails) {
  ScratchDir dir;
  const IndexedImage image = small_picture();
  write_bytes(dir.file("a.gif"), encode_gif(image));
  // The signature and a single byte after it: enough to be taken for a GIF, but it ends within the
  // header. It stands between two good files, so c.gif shows that the run goes on after a failure.
  write_bytes(dir.file("b.gif"), {'G', 'I', 'F', '8', '9', 'a', 1});
  write_bytes(dir.file("c.gif"), encode_gif(image, true));
  std::ostringstream out, err;
  EXPECT_EQ(run({"-d", dir.file("a.gif"), dir.file("b.gif"), dir.file("c.gif")},
                out, err),
            1);
  // The whole of the error output is compared, so the two good files must add nothing to it.
  EXPECT_EQ(err.str(), "gif2png: " + dir.file("b.gif") +
                           ": truncated GIF: the file ends early; download it "
                           "again\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.png", "b.gif", "c.png"}));
  EXPECT_EQ(first_difference(png_picture(dir.file("a.png")), image), "");
  EXPECT_EQ(first_difference(png_picture(dir.file("c.png")), image), "");
}

struct CommandLine {
  std::vector<std::string> args;  // "@" stands for the GIF's path
  int status;
  // Compared in full, unlike `out`, of which only the start is compared.
  const char* err;
  bool gif_deleted;
  // The effort the expected PNG is encoded with; it has no effect in rows that convert nothing.
  Effort effort;
  const char* out = "";  // the start of standard output
};

TEST(Run, ReadsTheCommandLine) {
  const std::string usage = "usage: gif2png [-O] [-d] [--] FILE.gif...\n";
  const std::string none = "gif2png: no GIF file named\n" + usage;
  const std::string unknown = "gif2png: unknown option -x\n" + usage;
  const std::string unknown_long = "gif2png: unknown option --foo\n" + usage;
  const std::string version = std::string("gif2png ") + TILEGRAB_VERSION + "\n";
  const std::string help = usage +
                           "       gif2png -h | --help | --version\n"
                           "Writes FILE.png beside each FILE.gif: the GIF's "
                           "first image as a palette PNG.\n"
                           "  -O  make the PNG as small as it gets (slower)\n"
                           "  -d  delete each GIF once its PNG is written\n"
                           "  -h, --help  print this text\n"
                           "  --version   print the version\n";
  // The rows keep pointers into the strings above, which must outlive the table. Letters may share
  // one dash, and one unknown letter spoils the group: "-Ox" is refused although O is known. Help
  // and version win over a file that is named as well, so "-d -h @" deletes nothing.
  const CommandLine cases[] = {
      {{"@"}, 0, "", false, Effort::kNormal},
      {{"-O", "@"}, 0, "", false, Effort::kBest},
      {{"-d", "@"}, 0, "", true, Effort::kNormal},
      {{"-Od", "@"}, 0, "", true, Effort::kBest},
      {{"-dO", "--", "@"}, 0, "", true, Effort::kBest},
      {{"-x", "@"}, 2, unknown.c_str(), false, Effort::kNormal},
      {{"-Ox", "@"}, 2, unknown.c_str(), false, Effort::kNormal},
      {{}, 2, none.c_str(), false, Effort::kNormal},
      {{"-O", "-d"}, 2, none.c_str(), false, Effort::kNormal},
      {{"-d", "--"}, 2, none.c_str(), false, Effort::kNormal},
      {{"--foo", "@"}, 2, unknown_long.c_str(), false, Effort::kNormal},
      {{"--help"}, 0, "", false, Effort::kNormal, help.c_str()},
      {{"-h"}, 0, "", false, Effort::kNormal, help.c_str()},
      {{"-d", "-h", "@"}, 0, "", false, Effort::kNormal, help.c_str()},
      {{"--help", "@"}, 0, "", false, Effort::kNormal, help.c_str()},
      {{"--version"}, 0, "", false, Effort::kNormal, version.c_str()},
      {{"-O", "--version", "@"},
       0,
       "",
       false,
       Effort::kNormal,
       version.c_str()},
  };
  const IndexedImage image = small_picture();
  for (const CommandLine& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE("gif2png " + shown);
    ScratchDir dir;
    // A name that looks like an option: only "--" makes it a file.
    const std::string gif = dir.file("-d.gif");
    write_bytes(gif, encode_gif(image));
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
      args.push_back(arg == "@" ? gif : arg);
    std::ostringstream out, err;
    EXPECT_EQ(run(args, out, err), c.status);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str().substr(0, std::string(c.out).size()), c.out);
    EXPECT_EQ(exists(gif), !c.gif_deleted);
    // Rows that fail or print text must not have converted anything. A converting row that printed
    // something unexpected also lands here, and fails because its PNG exists.
    if (c.status != 0 || !out.str().empty()) {
      EXPECT_FALSE(exists(dir.file("-d.png")));
      continue;
    }
    std::vector<uint8_t> expected;
    std::string error;
    // Encodes the same picture directly at the row's effort. Comparing bytes rather than pixels is
    // what can show that -O reached the encoder; it relies on the encoder giving the same bytes
    // each time.
    ASSERT_TRUE(encode_png(image, c.effort, &expected, &error)) << error;
    EXPECT_EQ(read_bytes(dir.file("-d.png")), expected);
  }
}

// Runs `argv` with standard error into `err_path`; returns its exit
// status, or -1.
int spawn(const std::vector<std::string>& args, const std::string& err_path,
          const std::string& out_path = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens take place in the child, so the test's own output is untouched. O_TRUNC lets one
  // path serve several runs, each leaving only its own output there.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The pointers lead into the strings of `args`, which outlive the call, and the list must end
  // with a null pointer. The cast is needed only because posix_spawn takes pointers to non-const
  // characters.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // argv[0] is used as a path, with no search through PATH. Failure comes back as an error number
  // in the return value, not as -1.
  int started =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit status and gives -1, so a crash cannot pass for one of
  // the expected statuses.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The program as the fetch loop runs it on a downloaded tile.
TEST(Program, ConvertsADownloadedTile) {
  ScratchDir dir;
  const std::string maps = dir.file("maps");
  std::filesystem::create_directory(maps);
  const IndexedImage image = small_picture();
  const std::string gif = maps + "/m198-47.0000-1.0000.gif";
  write_bytes(gif, encode_gif(image));
  // Six bytes without a GIF signature, like the start of an error page saved under a tile's name.
  write_bytes(maps + "/broken.gif", {'<', 'h', 't', 'm', 'l', '>'});
  const std::string err = dir.file("stderr");

  EXPECT_EQ(spawn({GIF2PNG_PROGRAM, "-O", "-d", gif}, err), 0);
  EXPECT_EQ(read_bytes(err), std::vector<uint8_t>{});
  EXPECT_EQ(first_difference(png_picture(maps + "/m198-47.0000-1.0000.png"),
                             png_picture_of(image)),
            "");
  EXPECT_FALSE(exists(gif));

  EXPECT_EQ(spawn({GIF2PNG_PROGRAM, "-O", "-d", maps + "/broken.gif"}, err), 1);
  const std::string message =
      "gif2png: " + maps + "/broken.gif: not a GIF file\n";
  EXPECT_EQ(read_bytes(err),
            std::vector<uint8_t>(message.begin(), message.end()));
  EXPECT_TRUE(exists(maps + "/broken.gif"));

  // An unknown option and no file; the message's text is checked in ReadsTheCommandLine, here only
  // the status is.
  EXPECT_EQ(spawn({GIF2PNG_PROGRAM, "-q"}, err), 2);
  const std::string out = dir.file("stdout");
  EXPECT_EQ(spawn({GIF2PNG_PROGRAM, "--help"}, err, out), 0);
  const std::string usage = "usage: gif2png [-O] [-d] [--] FILE.gif...\n";
  EXPECT_EQ(read_bytes(out).size() > usage.size(), true);
  EXPECT_EQ(read_bytes(err), std::vector<uint8_t>{});
}

// A temporary file of the tile's PNG left by a run that was killed
// outright goes before the conversion, even one that is a link, which is
// not followed.
TEST(ConvertFile, ClearsAStaleTemporaryFile) {
  for (bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "a link" : "a file");
    ScratchDir dir;
    const IndexedImage image = small_picture();
    const std::string gif = dir.file("tile.gif");
    write_bytes(gif, encode_gif(image));
    // The name follows from the PNG's path alone, so the test can put something there before the
    // conversion starts.
    const std::string stale =
        tilegrab::temporary_path_for(dir.file("tile.png"));
    // If the conversion wrote through the link, these bytes would change; the comparison after the
    // run would show it.
    const std::vector<uint8_t> elsewhere = {'k', 'e', 'e', 'p'};
    write_bytes(dir.file("elsewhere"), elsewhere);
    if (as_link)
      ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), stale.c_str()), 0);
    else
      write_bytes(stale, {'h', 'a', 'l', 'f'});
    Options options;
    options.effort = Effort::kBest;
    std::string error;
    ASSERT_TRUE(convert_file(gif, options, &error)) << error;
    // The stale name must be gone, while the file the link pointed to stays.
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"elsewhere", "tile.gif", "tile.png"}));
    EXPECT_EQ(read_bytes(dir.file("elsewhere")), elsewhere);
    EXPECT_EQ(first_difference(png_picture(dir.file("tile.png")),
                               png_picture_of(image)),
              "");
  }
}

}  // namespace
}  // namespace gif2png
