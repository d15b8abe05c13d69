/*
 * Checks the file helpers against real files; each test that touches the disk works in a
 * ScratchDir of its own, so leftovers of one cannot change another. Reading starts at
 * open_regular(), which fills a File and reports an Opened value; is_open_file() and LineReader
 * then work on that open stream. Writing goes through write_file(), which hands a stream to a
 * callback and lets the callback's result decide whether the old file is replaced. Where a call
 * fails, the tests check the error text or what is left in the directory as well as the result.
 */
#include "tools/companion/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

TEST(IsPlainName, TakesOnlyNamesInTheDirectoryItself) {
  // Dots are refused only as the whole names "." and "..": "..." and "a..b.png" are ordinary names
  // and pass.
  for (const char* name :
       {"m198-47.0000-8.0000.png", "m198--33.9000--70.7000.png", "my maps.png",
        "a..b.png", "...", ".hidden.png"})
    EXPECT_TRUE(is_plain_name(name)) << name;
  // The last name is built with its length, 3, because a plain literal would end at the NUL and
  // test only "a".
  const std::string refused[] = {"",
                                 ".",
                                 "..",
                                 "../maps.txt",
                                 "/etc/passwd",
                                 "sub/tile.png",
                                 "tile.png/",
                                 std::string("a\0b", 3)};
  for (const std::string& name : refused)
    EXPECT_FALSE(is_plain_name(name)) << name;
}

TEST(JoinPath, PutsOneSlashBetween) {
  EXPECT_EQ(join_path("maps", "maps.txt"), "maps/maps.txt");
  EXPECT_EQ(join_path("maps/", "maps.txt"), "maps/maps.txt");
  EXPECT_EQ(join_path("/", "maps.txt"), "/maps.txt");
  // An empty directory must add no slash, or a name relative to the current directory would become
  // one in the root.
  EXPECT_EQ(join_path("", "maps.txt"), "maps.txt");
}

TEST(OpenRegular, OpensOnlyRegularFiles) {
  ScratchDir dir;
  write_text(dir.file("tile.png"), "x");
  std::filesystem::create_directory(dir.file("folder.png"));
  ASSERT_EQ(::mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
  File file;
  std::string error;
  EXPECT_EQ(open_regular(dir.file("tile.png"), file, error), Opened::kOk);
  EXPECT_NE(file.get(), nullptr);
  EXPECT_EQ(std::getc(file.get()), 'x');

  // Shared by the refused cases below, so the null check at the end shows that they leave no
  // stream in it.
  File none;
  EXPECT_EQ(open_regular(dir.file("none.png"), none, error), Opened::kMissing);
  EXPECT_EQ(error, std::strerror(ENOENT));
  EXPECT_EQ(open_regular(dir.file("folder.png"), none, error), Opened::kFailed);
  EXPECT_EQ(error, "not a regular file");
  // A FIFO with no writer would block a plain open for good.
  EXPECT_EQ(open_regular(dir.file("fifo.png"), none, error), Opened::kFailed);
  EXPECT_EQ(error, "not a regular file");
  // A path that goes through a regular file gives ENOTDIR, which counts as kFailed; kMissing is
  // what ENOENT gives above.
  EXPECT_EQ(open_regular(dir.file("tile.png/x"), none, error), Opened::kFailed);
  EXPECT_EQ(error, std::strerror(ENOTDIR));
  EXPECT_EQ(none.get(), nullptr);
}

TEST(IsOpenFile, KnowsTheFileByAnyName) {
  ScratchDir dir;
  write_text(dir.file("maps.txt"), "x");
  // Same contents as maps.txt, so comparing contents could not tell the two apart; the hard link,
  // in turn, is the same file under another name.
  write_text(dir.file("other.txt"), "x");
  std::filesystem::create_hard_link(dir.file("maps.txt"), dir.file("link"));
  File file;
  std::string error;
  ASSERT_EQ(open_regular(dir.file("maps.txt"), file, error), Opened::kOk);
  EXPECT_TRUE(is_open_file(dir.file("maps.txt"), file.get()));
  EXPECT_TRUE(is_open_file(dir.path() + "/./maps.txt", file.get()));
  EXPECT_TRUE(is_open_file(dir.file("link"), file.get()));
  EXPECT_FALSE(is_open_file(dir.file("other.txt"), file.get()));
  EXPECT_FALSE(is_open_file(dir.file("none.png"), file.get()));
}

// Puts `text` through a real file and a LineReader, and returns the lines without their line
// feeds. When `too_long` is given it gets one flag for each line, at the same index.
std::vector<std::string> lines_of(const std::string& text, uint64_t limit,
                                  std::vector<bool>* too_long = nullptr) {
  ScratchDir dir;
  write_text(dir.file("maps.txt"), text);
  File file;
  std::string error;
  EXPECT_EQ(open_regular(dir.file("maps.txt"), file, error), Opened::kOk);
  LineReader reader(file.get(), limit);
  std::vector<std::string> lines;
  std::string line;
  bool cut = false;
  while (reader.next(line, cut)) {
    lines.push_back(line);
    if (too_long) too_long->push_back(cut);
  }
  // Line feeds and the cut-off part of a long line count as consumed too, so the total is the
  // whole text or, if smaller, the limit.
  EXPECT_EQ(reader.consumed(), std::min<uint64_t>(text.size(), limit));
  return lines;
}

TEST(LineReader, SplitsAtLineFeedsUpToTheLimit) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines_of("", 100), Lines{});
  EXPECT_EQ(lines_of("a\r\nb\r\n", 100), (Lines{"a\r", "b\r"}));
  EXPECT_EQ(lines_of("a\n\nlast", 100), (Lines{"a", "", "last"}));
  // The first two lines take 4 bytes each, so a limit of 8 ends right after a line feed and no
  // empty third line follows. A limit of 6 ends inside "two" and still yields the "tw" read so
  // far.
  EXPECT_EQ(lines_of("one\ntwo\nthree\n", 8), (Lines{"one", "two"}));
  EXPECT_EQ(lines_of("one\ntwo\nthree\n", 6), (Lines{"one", "tw"}));
  EXPECT_EQ(lines_of(std::string("a\0b\n", 4), 100),
            (Lines{std::string("a\0b", 3)}));
}

TEST(LineReader, CutsALongLineAndGoesOnAfterIt) {
  std::vector<bool> too_long;
  // The ten bytes past kMaxLine must be skipped up to the line feed; otherwise they would come
  // back as a line of their own before "b".
  std::string huge(LineReader::kMaxLine + 10, 'x');
  std::vector<std::string> lines =
      lines_of("a\n" + huge + "\nb\n", UINT64_MAX, &too_long);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], huge.substr(0, LineReader::kMaxLine));
  EXPECT_EQ(lines[2], "b");
  EXPECT_EQ(too_long, (std::vector<bool>{false, true, false}));
}

bool put_text(std::FILE* file, const char* text, std::string* error) {
  if (std::fputs(text, file) < 0) {
    *error = "fputs failed";
    return false;
  }
  return true;
}

TEST(WriteFile, ReplacesTheFileWholeWithTheUsualMode) {
  ScratchDir dir;
  const std::string path = dir.file("overview.png");
  write_text(path, "old contents");
  // The umask belongs to the whole process, so it is put back right after the call, before an
  // assertion can leave the test. With 027 the usual 0666 becomes 0640, which the last check
  // expects.
  mode_t saved = ::umask(027);
  std::string error;
  bool ok = write_file(
      path, [](std::FILE* f, std::string* e) { return put_text(f, "new", e); },
      error);
  ::umask(saved);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(read_text(path), "new");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"overview.png"});
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(WriteFile, LeavesTheOldFileAndNoOtherWhenItFails) {
  ScratchDir dir;
  const std::string path = dir.file("overview.png");
  write_text(path, "old");
  std::string error;
  EXPECT_FALSE(write_file(
      path,
      [](std::FILE*, std::string* e) {
        *e = "cannot encode";
        return false;
      },
      error));
  EXPECT_EQ(error, "cannot encode");
  EXPECT_EQ(read_text(path), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"overview.png"});

  // Here the callback succeeds and the failure comes later: a file cannot be renamed onto a
  // directory. The listing afterwards shows that the new file was removed again.
  std::filesystem::create_directory(dir.file("taken"));
  write_text(dir.file("taken/inside"), "x");
  EXPECT_FALSE(write_file(
      dir.file("taken"),
      [](std::FILE* f, std::string* e) { return put_text(f, "new", e); },
      error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"overview.png", "taken"}));

  // With no directory to hold it, the new file cannot even be created.
  EXPECT_FALSE(write_file(
      dir.file("missing/overview.png"),
      [](std::FILE* f, std::string* e) { return put_text(f, "new", e); },
      error));
  EXPECT_EQ(error, std::strerror(ENOENT));
}

}  // namespace
}  // namespace tilegrab
