#include "tools/companion/pending_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

const std::vector<std::uint8_t> kData = {'n', 'e', 'w', 0, 255};

// The two ways of naming the new file: a name of its own, or one fixed
// name that the next run finds and replaces.
struct Opening {
  const char* name;
  bool fixed;
};
const Opening kOpenings[] = {{"beside", false}, {"at", true}};

bool open(PendingFile& file, const Opening& how, const std::string& path,
          std::string& error) {
  return how.fixed ? file.open_at(path, path + ".tmp", error)
                   : file.open_beside(path, error);
}

// Until committed the name keeps its old contents, and the new file goes
// with the PendingFile; committed, the name holds all of the new data and
// nothing else is left.
TEST(PendingFile, TheNameHoldsTheOldFileOrAllOfTheNew) {
  const std::string written(kData.begin(), kData.end());
  const struct {
    const char* name;
    bool commit;
    Durable durable;
  } ends[] = {{"not committed", false, Durable::kContents},
              {"committed", true, Durable::kContents},
              {"committed with its name", true, Durable::kContentsAndName}};
  for (const Opening& how : kOpenings) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(how.name) + ", " + end.name);
      ScratchDir dir;
      write_text(dir.file("tile.png"), "old");
      {
        PendingFile file;
        std::string error;
        ASSERT_TRUE(open(file, how, dir.file("tile.png"), error)) << error;
        ASSERT_TRUE(file.write(kData, error)) << error;
        EXPECT_EQ(dir.names().size(), 2u);
        EXPECT_EQ(read_text(dir.file("tile.png")), "old");
        if (end.commit) {
          ASSERT_TRUE(file.commit(end.durable, error)) << error;
        }
      }
      EXPECT_EQ(dir.names(), std::vector<std::string>{"tile.png"});
      EXPECT_EQ(read_text(dir.file("tile.png")), end.commit ? written : "old");
    }
  }
}

// A file left under the fixed name by a run killed outright is replaced,
// and a link planted there is not followed.
TEST(PendingFile, ReplacesWhatStandsAtTheFixedName) {
  ScratchDir dir;
  write_text(dir.file("elsewhere"), "keep");
  ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(),
                      dir.file("tile.png.tmp").c_str()),
            0);
  PendingFile file;
  std::string error;
  ASSERT_TRUE(
      file.open_at(dir.file("tile.png"), dir.file("tile.png.tmp"), error))
      << error;
  ASSERT_TRUE(file.write(kData, error)) << error;
  ASSERT_TRUE(file.commit(Durable::kContentsAndName, error)) << error;
  EXPECT_EQ(read_text(dir.file("elsewhere")), "keep");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"elsewhere", "tile.png"}));
}

// Ended by a signal while it writes, the program takes its temporary
// file away, and still dies of that signal.
TEST(PendingFile, IsRemovedWhenASignalEndsTheProgram) {
  // Forked, not started again: under qemu-user a test program cannot
  // start itself.
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const Opening& how : kOpenings) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(how.name) + " " + std::to_string(signal_number));
      ScratchDir dir;
      const std::string path = dir.file("tile.png");
      EXPECT_EXIT(
          {
            remove_pending_file_on_signals();
            PendingFile file;
            std::string error;
            if (!open(file, how, path, error) || !file.write(kData, error))
              std::_Exit(3);
            if (dir.names().size() != 1) std::_Exit(4);
            std::raise(signal_number);
            std::_Exit(5);
          },
          ::testing::KilledBySignal(signal_number), "");
      EXPECT_EQ(dir.names(), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace tilegrab
