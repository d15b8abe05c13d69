/*
 * Checks, word for word, the texts that tell a user why wget or gif2png failed. The first three
 * tests run tables of endings through the functions that word them, from a bare program failure to
 * a download's, which puts what was being fetched in front and may add a redirect hint. The last
 * two cover wget's table of status meanings and the finished line for a tile. No program is
 * started: each ending is a hand-made status.
 */
#include "fetch/failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tilegrab {
namespace {

struct ReasonCase {
  const char* program;
  // The number's meaning hangs on the outcome: with kFinished it is an exit status, or 128 plus
  // the signal that killed the program; with kCannotRun it is an errno value.
  CommandStatus status;
  const char* reason;
};

TEST(FailureReason, WhatAProgramSaysByHowItEnded) {
  // The two nines must stay apart: a status of 9 is an exit without a known meaning, while 128 + 9
  // = 137 reads as signal 9.
  const ReasonCase cases[] = {
      {"wget",
       {CommandStatus::kNotFound, 127},
       "wget was not found on PATH, or could not be run"},
      {"wget",
       {CommandStatus::kFinished, 4},
       "wget ended with status 4: a network failure (the server or the proxy "
       "cannot be reached)"},
      {"wget",
       {CommandStatus::kFinished, 8},
       "wget ended with status 8: the server answered with an error, such as "
       "404 Not Found or 500 Internal Server Error"},
      {"wget", {CommandStatus::kFinished, 9}, "wget ended with status 9"},
      {"wget",
       {CommandStatus::kFinished, 128 + 9},
       "wget was killed by signal 9"},
      {"wget", {CommandStatus::kFinished, -1}, "wget ended abnormally"},
      {"wget",
       {CommandStatus::kCouldNotStart, -1},
       "no process could be started for wget"},
      // Only wget's statuses have a documented meaning here.
      {"gif2png", {CommandStatus::kFinished, 8}, "gif2png ended with status 8"},
      {"gif2png",
       {CommandStatus::kNotFound, 127},
       "gif2png was not found on PATH, or could not be run"},
      // The scrape edition's image download refused by the system.
      {"wget",
       {CommandStatus::kCannotRun, ENOEXEC},
       "wget could not be run: Exec format error: built for another "
       "platform?"},
  };
  for (const ReasonCase& c : cases)
    EXPECT_EQ(program_failure(c.program, c.status), c.reason) << c.reason;
}

// The system's reason for an exec it refused, and what it usually means.
TEST(FailureReason, WhyTheSystemWouldNotRunAProgram) {
  const struct {
    int error;
    const char* reason;
  } cases[] = {
      {ENOEXEC, "Exec format error: built for another platform?"},
      {ENOENT,
       "No such file or directory: its interpreter or loader is missing (a "
       "script's #! line, or a program built for another platform?)"},
      {EACCES,
       "Permission denied: no permission to run it (its mode, or a file "
       "system mounted noexec?)"},
      {ETXTBSY, "Text file busy"},
  };
  // ETXTBSY stands for an error without a hint: its text ends after the system's own words.
  for (const auto& c : cases)
    EXPECT_EQ(cannot_run_reason(c.error), c.reason) << c.error;
}

// wget, told to follow no redirect, ends with 8 on one as on a 404.
TEST(FailureReason, ADownloadsStatusEightNamesARedirectUnlessFollowed) {
  const std::string error =
      "fetching the image: wget ended with status 8: the server answered "
      "with an error, such as 404 Not Found or 500 Internal Server Error";
  const struct {
    CommandStatus status;
    bool followed;
    std::string reason;
  } cases[] = {
      {{CommandStatus::kFinished, 8},
       false,
       error + ", or with a redirect, which is not followed without "
               "--allow-redirects"},
      {{CommandStatus::kFinished, 8}, true, error},
      {{CommandStatus::kFinished, 4},
       false,
       "fetching the image: wget ended with status 4: a network failure (the "
       "server or the proxy cannot be reached)"},
  };
  // The 1000 is the size limit in bytes, which the fetch loop takes from the download; no case
  // here ends as too large, so it appears in no expected text.
  for (const auto& c : cases)
    EXPECT_EQ(download_failure("the image", c.status, 1000, c.followed),
              c.reason);
}

TEST(FailureReason, EveryDocumentedWgetStatusHasAMeaning) {
  for (int status = 1; status <= 8; ++status)
    EXPECT_FALSE(wget_status_meaning(status).empty()) << status;
  // An empty meaning is what lets the message stop after the number, as in "wget ended with status
  // 9".
  for (int status : {0, 9, 127, -1})
    EXPECT_TRUE(wget_status_meaning(status).empty()) << status;
}

TEST(FailureReason, OneLineNamingTheTile) {
  // The newline belongs to the result, as the fetch loop prints it unchanged.
  EXPECT_EQ(failed_tile_line("m198-47.0000-8.0000", "why"),
            "tilegrab: tile m198-47.0000-8.0000 failed: why\n");
}

}  // namespace
}  // namespace tilegrab
