// Reading a file whole, and replacing a file without a half-written state
// (written beside it, tools/companion/pending_file.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tilegrab {

enum class FileRead { kRead, kFailed, kTooLarge };

// Reads all of `path` into `data`, if it holds at most `most_bytes`: a
// regular file larger than that is refused before a byte is read, and
// anything else once it has given more.  On failure (kFailed), sets
// `error` to the system's reason.
FileRead read_file(const std::string& path, size_t most_bytes,
                   std::vector<uint8_t>& data, std::string& error);

// The temporary file beside `path` that replace_file writes first.  Its
// name is fixed, so that one left by a run that was killed outright is
// found and cleared by the next.
std::string temporary_path_for(const std::string& path);

// Removes a temporary file of `path` left behind, if there is one.  On
// failure, returns false and sets `error` to the system's reason.
bool remove_stale_temporary(const std::string& path, std::string& error);

// Writes `data` to the temporary file of `path` (replacing any such file
// without following a link), flushes it to disk and renames it to `path`,
// so that `path` holds either its old contents or all of `data`.  The
// file gets the usual permissions (0666 less the umask).  On failure, the
// temporary file is removed, and the function returns false and sets
// `error` to the system's reason.
bool replace_file(const std::string& path, std::span<const uint8_t> data,
                  std::string& error);

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary file that
// replace_file is writing, if any, and then end the program by the same
// signal.
void remove_temporary_file_on_signals();

}  // namespace tilegrab
