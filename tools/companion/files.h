// A companion program's dealings with the file system: the maps directory's
// files opened for reading, the map index read line by line, and the
// files it writes put in place whole or not at all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/read_piece.h"

namespace tilegrab {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Whether `name` names a file in the directory itself: not empty, no
// '/', no NUL, neither "." nor "..".
bool is_plain_name(std::string_view name);

// `directory` and `name` with one '/' between them.
std::string join_path(const std::string& directory, const std::string& name);

enum class Opened { kOk, kMissing, kFailed };

// Opens a regular file for reading.  Anything else (a directory, a FIFO
// that would block) is refused.  On failure, sets `error` to the reason;
// kMissing when there is no such file.
Opened open_regular(const std::string& path, File& file, std::string& error);

// Whether `path` names the very file `file` has open.
bool is_open_file(const std::string& path, std::FILE* file);

// The lines of a text file, split at '\n', from where the file stands
// and not beyond `limit` bytes.
class LineReader {
 public:
  // Longer lines are cut to this length and flagged.
  static constexpr size_t kMaxLine = 4096;

  LineReader(std::FILE* file, uint64_t limit);

  // The next line without its '\n', or false at the end or on a read
  // error.  A line longer than kMaxLine comes cut, with `too_long` set.
  bool next(std::string& line, bool& too_long);

  uint64_t consumed() const { return consumed_; }

 private:
  std::FILE* file_;
  uint64_t limit_;
  uint64_t consumed_ = 0;
};

// Reads `file` from where it stands, for the readers of a tilegrab
// layer: a piece, 0 at its end, less than 0 when reading failed.
ReadPiece read_pieces(std::FILE* file);

// Has `write` write the file through a stream to a new file beside
// `path` (a PendingFile, pending_file.h), flushes it to disk and renames
// it to `path`, so that `path` holds either its old contents or the whole
// new file, with the usual permissions (0666 less the umask).  `write`
// sets its `error` argument when it fails.  On failure, the new file is
// removed, and the function returns false and sets `error`.
bool write_file(const std::string& path,
                const std::function<bool(std::FILE*, std::string*)>& write,
                std::string& error);

}  // namespace tilegrab
