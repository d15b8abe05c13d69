// Reading a file whole, and replacing a file without a half-written state.

#ifndef TILEGRAB_TOOLS_GIF2PNG_FILES_H_
#define TILEGRAB_TOOLS_GIF2PNG_FILES_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gif2png {

// Reads all of `path` into `data`.  On failure, returns false and sets
// `error` to the system's reason.
bool read_file(const std::string& path, std::vector<uint8_t>* data,
               std::string* error);

// Writes `data` to a new temporary file beside `path`, flushes it to disk
// and renames it to `path`, so that `path` holds either its old contents
// or all of `data`.  The file gets the usual permissions (0666 less the
// umask).  On failure, the temporary file is removed, and the function
// returns false and sets `error` to the system's reason.
bool replace_file(const std::string& path, std::span<const uint8_t> data,
                  std::string* error);

}  // namespace gif2png

#endif  // TILEGRAB_TOOLS_GIF2PNG_FILES_H_
