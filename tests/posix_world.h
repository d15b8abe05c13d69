// The POSIX parts under test: a scratch directory, and every part at once
// as app/main.cpp makes them.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "base/posix_clock.h"
#include "base/posix_console.h"
#include "base/posix_directories.h"
#include "base/posix_files.h"
#include "base/posix_programs.h"
#include "base/posix_signals.h"

namespace tilegrab::testing {

// A scratch directory, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/tilegrab-world-XXXXXX";
    const char* made = mkdtemp(name);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "/nonexistent";
  }
  ~Scratch() {
    std::string command = "rm -rf '" + path_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

// Every POSIX part at once, made and gone in the order main keeps: the
// signals first and last, the console before what tells a stop on it.
struct PosixWorld : PosixSignals,
                    PosixConsole,
                    PosixClock,
                    PosixPrograms,
                    PosixFiles,
                    PosixDirectories {
  PosixWorld()
      : PosixClock(*this, *this),
        PosixPrograms(*this, *this),
        PosixFiles(*this, *this) {}
};

// Signals caught from a clean start, whatever this test program inherited.
class PosixWorldSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
  }
};

}  // namespace tilegrab::testing
