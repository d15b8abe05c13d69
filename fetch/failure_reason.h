// Why a tile failed, in plain words, for the one line on standard error
// that names the tile and the cause.
#pragma once

#include <string>
#include <string_view>

#include "base/programs.h"

namespace tilegrab {

// What GNU wget's exit status means, as its manual documents it; empty
// for a status it does not document.
std::string_view wget_status_meaning(int status);

// Why the system would not run a program that is there (the error number
// of its failed exec), and what that usually means: "Exec format error:
// built for another platform?".
std::string cannot_run_reason(int error);

// Why a program did not do what it was started for: not found, killed by
// a signal, or its exit status (for wget with its meaning).  Only for a
// status that did not succeed.
std::string program_failure(std::string_view program,
                            const CommandStatus& status);

// Why a download of `what` ("the image", "the map page") failed: stopped
// beyond `size_limit` bytes, stopped when the tile's time ran out, or
// wget's own failure.  Unless `redirects_followed`, wget's status 8 may
// also stand for a redirect it did not follow, and says so.
std::string download_failure(std::string_view what, const CommandStatus& status,
                             long long size_limit, bool redirects_followed);

// "tilegrab: tile NAME failed: REASON" and a line end.
std::string failed_tile_line(std::string_view tile_name,
                             std::string_view reason);

}  // namespace tilegrab
