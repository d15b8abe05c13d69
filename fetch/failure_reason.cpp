/*
 * Turns how an outside program ended into a sentence for the user. A failed download enters at
 * download_failure, which words the size and time stops itself and leaves every other outcome to
 * program_failure. That one picks its text by the outcome first, and reads the status number as a
 * system error or as an exit status accordingly. The functions share no state and only build text;
 * printing is left to the caller.
 */
#include "fetch/failure_reason.h"

#include <cerrno>
#include <cstring>

namespace tilegrab {

namespace {

// What wget ends with on an answer of 400 or more, and on a redirect
// beyond --max-redirect.
constexpr int kWgetServerError = 8;

}  // namespace

// The views point at string literals, so they stay valid after the call. The empty default tells
// program_failure to add no explanation.
std::string_view wget_status_meaning(int status) {
  switch (status) {
    case 1:
      return "a generic error";
    case 2:
      return "a parse error in its options or its configuration files";
    case 3:
      return "a file I/O error (is the maps directory full or not "
             "writable?)";
    case 4:
      return "a network failure (the server or the proxy cannot be "
             "reached)";
    case 5:
      return "an SSL verification failure";
    case 6:
      return "an authentication failure";
    case 7:
      return "a protocol error";
    case 8:
      return "the server answered with an error, such as 404 Not Found or "
             "500 Internal Server Error";
    default:
      return "";
  }
}

std::string cannot_run_reason(int error) {
  // Copied at once, because a later strerror call may overwrite the text it returned.
  std::string reason = std::strerror(error);
  switch (error) {
    case ENOEXEC:
      return reason + ": built for another platform?";
    case ENOENT:
      return reason +
             ": its interpreter or loader is missing (a script's #! line, "
             "or a program built for another platform?)";
    case EACCES:
    case EPERM:
      return reason +
             ": no permission to run it (its mode, or a file system mounted "
             "noexec?)";
    default:
      return reason;
  }
}

std::string program_failure(std::string_view program,
                            const CommandStatus& status) {
  std::string name(program);
  // The outcomes come before the number because its meaning depends on them: under kCannotRun it
  // is an errno. On Linux ENOEXEC is 8, which would otherwise read as wget's server error.
  if (status.outcome == CommandStatus::kNotFound)
    return name + " was not found on PATH, or could not be run";
  if (status.outcome == CommandStatus::kCouldNotStart)
    return "no process could be started for " + name;
  if (status.outcome == CommandStatus::kCannotRun)
    return name + " could not be run: " + cannot_run_reason(status.status);
  if (status.outcome == CommandStatus::kTimedOut)
    return name + " was stopped: the tile's time ran out (--tile-timeout)";
  if (status.outcome == CommandStatus::kTooLarge)
    return name + " was stopped: what it fetched grew beyond its bound";
  // Exit statuses are 0 to 255; the world reports a program killed by a
  // signal as 128 + the signal.
  if (status.status > 128)
    return name + " was killed by signal " +
           std::to_string(status.status - 128);
  if (status.status < 0) return name + " ended abnormally";
  // Status 137 has already left above as signal 9, while 128 itself still arrives here. The
  // meanings belong to wget's numbers alone, so gif2png ending with 4 gets just "gif2png ended
  // with status 4".
  std::string text =
      name + " ended with status " + std::to_string(status.status);
  std::string_view meaning =
      program == "wget" ? wget_status_meaning(status.status) : "";
  if (!meaning.empty()) text += ": " + std::string(meaning);
  return text;
}

std::string download_failure(std::string_view what, const CommandStatus& status,
                             long long size_limit, bool redirects_followed) {
  std::string thing(what);
  if (status.outcome == CommandStatus::kTooLarge)
    return thing + " grew beyond " + std::to_string(size_limit) +
           " bytes, more than a map service sends for one tile; wget was "
           "stopped";
  if (status.outcome == CommandStatus::kTimedOut)
    return "fetching " + thing +
           ": the tile's time (--tile-timeout) ran out; wget was stopped";
  // The hint below continues the sentence for status 8, so it must be appended after the meaning.
  // It asks for kFinished since an errno of 8 says nothing about redirects.
  std::string failure = program_failure("wget", status);
  // wget says no more on a redirect it was told not to follow.
  if (!redirects_followed && status.outcome == CommandStatus::kFinished &&
      status.status == kWgetServerError)
    failure +=
        ", or with a redirect, which is not followed without "
        "--allow-redirects";
  return "fetching " + thing + ": " + failure;
}

// The line end is added here, so the reason comes without one.
std::string failed_tile_line(std::string_view tile_name,
                             std::string_view reason) {
  return "tilegrab: tile " + std::string(tile_name) +
         " failed: " + std::string(reason) + "\n";
}

}  // namespace tilegrab
