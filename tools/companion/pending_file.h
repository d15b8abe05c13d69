// A file written beside its name and renamed onto it once whole, so that
// the name holds either the old contents or all of the new, never half:
// the converter's PNG, the overview's picture, the calibration files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace tilegrab {

// How much a commit makes durable before it says the file is in place.
enum class Durable {
  kContents,         // the file's data, flushed to disk
  kContentsAndName,  // and the rename too, its directory flushed
};

// The new file, under its temporary name until commit() renames it to its
// own; until then the destructor, and a signal once
// remove_pending_file_on_signals() was called, remove it again.  One at a
// time in a program.  Every call that fails sets `error` to the system's
// reason.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the new file beside `path` as a part (part_files.h): named
  // NAME.tilegrab-part-XXXXXX and held locked until it is renamed or
  // removed, so that a later run tells it from a leftover; with the usual
  // permissions (0666 less the umask).
  bool open_beside(const std::string& path, std::string& error);
  // Creates the new file at `temporary` in the same directory as `path`,
  // replacing a file left there without following a link, with the usual
  // permissions.
  bool open_at(const std::string& path, const std::string& temporary,
               std::string& error);

  // The stream the new file is written through.
  std::FILE* stream() const { return file_; }
  bool write(std::span<const std::uint8_t> data, std::string& error);

  // Flushes the file to disk, closes it and renames it to its name.
  bool commit(Durable durable, std::string& error);

 private:
  bool adopt(int fd, const std::string& path, const std::string& temporary,
             std::string& error);

  std::string path_;
  std::string temp_;  // while it exists
  std::FILE* file_ = nullptr;
};

// From now on SIGINT, SIGTERM and SIGHUP remove the file a PendingFile is
// writing, if any, and then end the program by the same signal.
void remove_pending_file_on_signals();

}  // namespace tilegrab
