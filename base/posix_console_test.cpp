/*
 * Runs the console on real descriptors: files put in place of standard output and standard error,
 * and pseudo-terminals where a terminal is needed. Captured redirects a descriptor when it is made
 * and puts it back when its text is read or it is destroyed. The order in which it and the
 * PosixWorld go therefore decides whether what the world writes at its end is captured. The
 * redirection holds for the whole process, so anything else written to that descriptor meanwhile
 * lands in the file too.
 */
#include "base/posix_console.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/posix_world.h"

namespace tilegrab {
namespace {

using testing::PosixWorld;
using testing::Scratch;

// Sends one of our descriptors into a file until destroyed.
class Captured {
 public:
  Captured(int fd, const std::string& path) : fd_(fd), path_(path) {
    // Text still buffered belongs to the old destination and must leave before the descriptor
    // changes.
    std::fflush(nullptr);
    saved_ = dup(fd);
    int file =
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
    EXPECT_GE(file, 0);
    dup2(file, fd);
    close(file);
  }
  ~Captured() { restore(); }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  // What reached the file; the descriptor is ours again.
  std::string text() {
    restore();
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // Runs once: saved_ turns -1 afterwards, so the destructor does nothing after text(). The flush
  // comes before dup2 so that buffered output still reaches the file.
  void restore() {
    if (saved_ < 0) return;
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }

  int fd_;
  std::string path_;
  int saved_ = -1;
};

// The status line on standard error, and everything that clears it first.
TEST(PosixWorld, StatusLineIsClearedBeforeAnythingElse) {
  Scratch dir;
  std::string err, out;
  {
    Captured captured_err(STDERR_FILENO, dir / "err");
    Captured captured_out(STDOUT_FILENO, dir / "out");
    PosixWorld world;
    world.show_status("tile 1/3");
    world.show_status("tile 2/3");
    world.print("stdout\n");
    world.print_error("one\n");
    world.show_status("tile 3/3");
    world.print_error("two\n");
    // Writes nothing, since print_error has already cleared the line.
    world.show_status("");
    world.show_status("last");
    world.show_status("");
    world.show_status("left over");
    world.flush();
    // Both texts are read while the world still lives, so the expected text ends in "left over"
    // without the clearing that follows at its end.
    out = captured_out.text();
    err = captured_err.text();
  }
  EXPECT_EQ(out, "stdout\n");
  EXPECT_EQ(err,
            "\r\033[Ktile 1/3"
            "\r\033[Ktile 2/3"
            "\r\033[K"  // before the print
            "one\n"
            "\r\033[Ktile 3/3"
            "\r\033[Ktwo\n"
            "\r\033[Klast\r\033[K"
            "\r\033[Kleft over");
}

// Both streams into one file, as a terminal or "2>&1" shows them: a note
// on standard error never lands inside a line of standard output, and
// each stream alone is as it was written.
TEST(PosixWorld, StandardErrorWaitsForTheLineInProgress) {
  Scratch dir;
  std::string both, out, err;
  {
    Captured captured_err(STDERR_FILENO, dir / "err");
    Captured captured_out(STDOUT_FILENO, dir / "out");
    {
      PosixWorld world;
      world.print("header\n");
      world.print_error("first\n");
      world.print("  open line    ");
      world.print_error("held\n");
      world.print_error("held too\n");
      // An empty print ends no line, so both notes stay held.
      world.print("");
      world.print("still open ");
      // The newline releases the two held notes, then "next " opens another line, which holds the
      // last note until the world goes.
      world.print("ends\nnext ");
      world.print_error("at the end\n");
    }
    out = captured_out.text();
    err = captured_err.text();
  }
  EXPECT_EQ(out, "header\n  open line    still open ends\nnext ");
  EXPECT_EQ(err, "first\nheld\nheld too\nat the end\n");
  {
    std::fflush(nullptr);
    int saved_out = dup(STDOUT_FILENO);
    int saved_err = dup(STDERR_FILENO);
    // Opened once and duplicated onto both descriptors, so they share one file offset. Two
    // separate opens would each write from the start and overwrite one another.
    int file = open((dir / "both").c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    dup2(file, STDERR_FILENO);
    close(file);
    {
      PosixWorld world;
      world.print("  open line    ");
      world.print_error("held\n");
      // The text is split at its first newline: "held" goes between "scale" and "Downloading", not
      // after the whole print.
      world.print("with requested scale\nDownloading\n");
      world.print_error("at once\n");
    }
    std::fflush(nullptr);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(saved_out);
    close(saved_err);
    std::ifstream in(dir / "both", std::ios::binary);
    both = std::string(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(both,
            "  open line    with requested scale\nheld\nDownloading\nat "
            "once\n");
}

TEST(PosixWorld, StatusLineLeftShownIsClearedAtTheEnd) {
  Scratch dir;
  Captured captured(STDERR_FILENO, dir / "err");
  {
    // The world ends inside the capture, so the clearing done at its end is in the text.
    PosixWorld world;
    world.show_status("tile 1/1");
  }
  EXPECT_EQ(captured.text(), "\r\033[Ktile 1/1\r\033[K");
}

TEST(PosixWorld, StandardErrorIsATerminalOrNot) {
  Scratch dir;
  PosixWorld world;
  {
    Captured captured(STDERR_FILENO, dir / "err");
    EXPECT_FALSE(world.error_is_terminal());
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  // The terminal side can be opened only after grantpt and unlockpt have succeeded.
  ASSERT_EQ(unlockpt(master), 0);
  const char* name = ptsname(master);
  ASSERT_NE(name, nullptr);
  {
    // The path here is the terminal side of the pair, so standard error becomes a terminal. The
    // master stays open until the capture is over.
    Captured captured(STDERR_FILENO, name);
    EXPECT_TRUE(world.error_is_terminal());
  }
  close(master);
}

// The width is the terminal's, asked anew each time; a file has none.
TEST(PosixWorld, TheWidthOfTheTerminalOnStandardError) {
  Scratch dir;
  PosixWorld world;
  {
    Captured captured(STDERR_FILENO, dir / "err");
    EXPECT_EQ(world.error_columns(), 0);
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const char* name = ptsname(master);
  ASSERT_NE(name, nullptr);
  {
    Captured captured(STDERR_FILENO, name);
    // A size set through the master is what the terminal side reports. Two different widths in a
    // row would expose a remembered value.
    for (int columns : {40, 132}) {
      struct winsize size {};
      size.ws_row = 24;
      size.ws_col = static_cast<unsigned short>(columns);
      ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
      EXPECT_EQ(world.error_columns(), columns);
    }
  }
  close(master);
}

}  // namespace
}  // namespace tilegrab
