#include "tools/gif2png/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/companion/pending_file.h"
#include "tools/gif2png/test_images.h"

namespace tilegrab {
namespace {

using testing::read_bytes;

// The 0 and 255 check that data is handled as raw bytes: taken for a C string, it would stop after
// three.
const std::vector<uint8_t> kData = {'n', 'e', 'w', 0, 255};

TEST(ReplaceFile, PutsAllTheDataUnderTheNameAndNothingElse) {
  ScratchDir dir;
  const std::string path = dir.file("tile.png");
  testing::write_bytes(path, {'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'});
  mode_t saved = ::umask(027);
  std::string error;
  bool ok = replace_file(path, kData, error);
  ::umask(saved);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(read_bytes(path), kData);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"tile.png"});
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplaceFile, LeavesNoTemporaryFileWhenItFails) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("taken.png"));
  testing::write_bytes(dir.file("taken.png/inside"), kData);
  std::string error;
  EXPECT_FALSE(replace_file(dir.file("taken.png"), kData, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"taken.png"});

  EXPECT_FALSE(replace_file(dir.file("missing/tile.png"), kData, error));
  EXPECT_EQ(error, std::strerror(ENOENT));
}

// A write that fails halfway, here because the file grows past the size
// limit, leaves the old file whole.
TEST(ReplaceFile, KeepsTheOldFileWhenAWriteFails) {
  ScratchDir dir;
  const std::string path = dir.file("tile.png");
  const std::vector<uint8_t> old_data = {'o', 'l', 'd'};
  testing::write_bytes(path, old_data);
  const std::vector<uint8_t> big(10000, 'x');
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool ok = replace_file(path, big, error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, std::strerror(EFBIG));
  EXPECT_EQ(read_bytes(path), old_data);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"tile.png"});
}

// Ended by a signal while it writes, the converter takes its temporary
// file, at its fixed name, away, and still dies of that signal.
TEST(TemporaryFile, IsRemovedWhenASignalEndsTheProgram) {
  // Forked, not started again: under qemu-user a test program cannot
  // start itself.
  GTEST_FLAG_SET(death_test_style, "fast");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ScratchDir dir;
    const std::string path = dir.file("tile.png");
    EXPECT_EXIT(
        {
          remove_temporary_file_on_signals();
          PendingFile file;
          std::string error;
          if (!file.open_at(path, temporary_path_for(path), error) ||
              !file.write(kData, error))
            std::_Exit(3);
          if (!testing::exists(temporary_path_for(path))) std::_Exit(4);
          std::raise(signal_number);
          std::_Exit(5);
        },
        ::testing::KilledBySignal(signal_number), "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
  }
}

// The converter's temporary file keeps its fixed name beside the PNG.
TEST(TemporaryFile, IsRemovedWhenNotCommitted) {
  ScratchDir dir;
  {
    PendingFile file;
    std::string error;
    ASSERT_TRUE(file.open_at(dir.file("tile.png"),
                             temporary_path_for(dir.file("tile.png")), error))
        << error;
    ASSERT_TRUE(file.write(kData, error)) << error;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tile.png.gif2png-tmp"});
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

TEST(ReadFile, ReadsEveryByteOrTellsWhyNot) {
  ScratchDir dir;
  std::vector<uint8_t> big(200000);
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<uint8_t>(i * 31 % 251);
  testing::write_bytes(dir.file("big.gif"), big);
  std::vector<uint8_t> data;
  std::string error;
  ASSERT_EQ(read_file(dir.file("big.gif"), big.size(), data, error),
            FileRead::kRead)
      << error;
  EXPECT_EQ(data, big);

  EXPECT_EQ(read_file(dir.file("missing.gif"), big.size(), data, error),
            FileRead::kFailed);
  EXPECT_EQ(error, std::strerror(ENOENT));
  EXPECT_EQ(read_file(dir.path(), big.size(), data, error), FileRead::kFailed);
  EXPECT_EQ(error, std::strerror(EISDIR));
}

// A file one byte over the limit is refused before it is read; one
// without a size (a device that never ends) once it has given too much.
TEST(ReadFile, RefusesWhatIsLargerThanTheLimit) {
  ScratchDir dir;
  testing::write_bytes(dir.file("big.gif"), std::vector<uint8_t>(1001, 7));
  std::vector<uint8_t> data;
  std::string error;
  EXPECT_EQ(read_file(dir.file("big.gif"), 1000, data, error),
            FileRead::kTooLarge);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(read_file(dir.file("big.gif"), 1001, data, error), FileRead::kRead);
  EXPECT_EQ(data.size(), 1001u);
  EXPECT_EQ(read_file("/dev/zero", 100000, data, error), FileRead::kTooLarge);
  EXPECT_LE(data.size(), 100000u);
}

}  // namespace
}  // namespace tilegrab
