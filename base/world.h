// The one seam between tilegrab and the world: standard output and
// standard error, starting programs, the file system, the clock, sleeping
// and the user's request to stop.  The real implementation is PosixWorld;
// tests substitute their own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilegrab {

// How a started program ended.
struct CommandStatus {
  enum Outcome {
    kCouldNotStart,  // no process could be created at all (fatal for a run)
    kNotFound,       // the program is missing or not executable
    kFinished,       // the program ran; `status` is its exit status
    kTimedOut,       // ended by the run when its deadline passed
    kTooLarge,       // ended by the run when its watched file grew too large
  };
  Outcome outcome = kFinished;
  int status = 0;  // exit status, or 128 + signal when killed by a signal

  bool succeeded() const { return outcome == kFinished && status == 0; }
};

// Bounds on one started program.  The run ends it (SIGTERM, and SIGKILL a
// moment later) when the clock passes `deadline`, or when the file at
// `watched_path` has grown beyond `watched_limit` bytes.
struct ProgramLimits {
  double deadline = 0.0;     // on clock_seconds(); 0: none
  std::string watched_path;  // empty: none
  long long watched_limit = 0;
};

// What tells one version of a file from the next: a file that is
// rewritten or replaced by another gets a different stamp.
struct FileStamp {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = 0;
  long long modified_ns = 0;  // last change of the contents
  long long changed_ns = 0;   // last change of the contents or the inode

  bool operator==(const FileStamp&) const = default;
};

// A file appended to by its path.  Every append reaches the file that the
// path names at that moment (created when missing), in one write.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Returns false when the bytes could not all be written, the file's
  // directory gone included.
  virtual bool append(std::string_view bytes) = 0;
};

// A file read from its start, piece after piece, so that a large one is
// never held whole.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  // Reads the next bytes into `buffer`, at most `size` (more than 0): how
  // many, 0 at the end of the file, -1 when the file cannot be read (a
  // directory, say).  A stop the user asks for while it waits ends the
  // run (end_if_stopped).
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
};

// An exclusive lock on a file, held until this object goes, or with the
// process, whichever is first: a run that is killed leaves no lock behind.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

// What an attempt to lock a file gave.
struct FileLock {
  enum Result {
    kHeld,    // `lock` holds it
    kTaken,   // another process holds it
    kFailed,  // it could not be locked at all; `reason` says why
  };
  Result result = kFailed;
  std::unique_ptr<HeldLock> lock;
  std::string reason;
};

class World {
 public:
  virtual ~World() = default;

  // Standard output.
  virtual void print(std::string_view text) = 0;
  virtual void flush() = 0;
  // Standard error: what tilegrab says beyond what standard output has
  // always said.  Standard output is flushed first, so that the two keep
  // their order on a terminal.
  virtual void print_error(std::string_view text) = 0;
  virtual bool error_is_terminal() = 0;
  // The width in columns of the terminal that standard error is; 0 when
  // it is none or tells no width.  Asked anew each time: a terminal may be
  // resized while a run goes on.
  virtual int error_columns() = 0;
  // A status line on standard error, drawn over itself in place; an empty
  // line clears it.  Whatever is printed next, on either stream, clears it
  // first; a program started meanwhile would write over it, so clear it
  // before starting one that may print.  Only for a terminal.
  virtual void show_status(std::string_view line) = 0;

  // Seconds on a clock that never goes back; only differences count.
  virtual double clock_seconds() = 0;

  // Starts argv[0], found on PATH, with exactly these arguments and waits
  // for it, within `limits`.  Standard output is flushed first.  The
  // program runs in a process group of its own, so that a terminal's
  // signals reach tilegrab alone, which ends the program before it ends.
  virtual CommandStatus run_program(const std::vector<std::string>& argv,
                                    const ProgramLimits& limits) = 0;
  // True when run_program would find `name` on PATH as an executable
  // file (`name` itself when it holds a slash).
  virtual bool find_program(const std::string& name) = 0;

  // Sleeps `seconds`, a fraction of a second too; ends the run at once
  // when a stop is asked for.
  virtual void sleep_seconds(double seconds) = 0;

  // The signal by which the user asked the run to stop (SIGINT, SIGTERM,
  // SIGHUP), or 0.  Starting a program and the pause end the run by themselves
  // once it is set; every other long stretch of work looks at it through
  // end_if_stopped() between its steps.
  virtual int stop_requested() = 0;

  // File system.  Files that tilegrab writes at names of its own are opened
  // without following a symbolic link that another user made, and never
  // when something other than a regular file is there (a FIFO, a device):
  // in a directory that others may write to, such names may have been
  // planted.
  //
  // Opens (creating when missing) a file for appending; nullptr when it
  // cannot be.
  virtual std::unique_ptr<AppendFile> open_append(const std::string& path) = 0;
  // Why open_append(path) fails now, in the system's words ("Not a
  // directory", "Permission denied", "No space left on device"); empty
  // when it does not.
  virtual std::string append_failure(const std::string& path) = 0;
  // Creates one directory level with mode 0777 under the umask.
  virtual bool make_directory(const std::string& path) = 0;
  // Opens a file for reading; nullptr when it cannot be.  A stop asked for
  // while the opening waits (a FIFO without a writer) ends the run.
  virtual std::unique_ptr<ReadFile> open_read(const std::string& path) = 0;
  // Reads at most `limit` bytes from the start of a file; nullopt when it
  // cannot be opened.
  virtual std::optional<std::string> read_prefix(const std::string& path,
                                                 std::size_t limit) = 0;
  virtual void remove_file(const std::string& path) = 0;
  // True when a regular file exists at `path`.
  virtual bool is_file(const std::string& path) = 0;
  // The stamp of the regular file at `path`; nullopt when there is none.
  virtual std::optional<FileStamp> file_stamp(const std::string& path) = 0;
  // Locks the file at `path` (created when missing) for this process
  // alone, without waiting for another holder.
  virtual FileLock lock_file(const std::string& path) = 0;
  // The device and inode of the directory at `path` (its other fields
  // zero); nullopt when there is none.
  virtual std::optional<FileStamp> directory_stamp(const std::string& path) = 0;
  // Renames a file, replacing whatever `to` names (a link itself, never
  // what it points to); false when that fails, with why in `reason` (the
  // system's words, or "a file of another user is in the way" when a
  // sticky directory keeps another user's name at `to`).
  virtual bool rename_file(const std::string& from, const std::string& to,
                           std::string& reason) = 0;
  // Makes a new directory that only this user may enter (mode 0700),
  // `path_prefix` followed by six characters of its own choice; its path,
  // or nullopt with why in `reason`.
  virtual std::optional<std::string> make_private_directory(
      const std::string& path_prefix, std::string& reason) = 0;
  // Removes a directory of this user with the files in it; a link, or a
  // directory of another user, is left alone.
  virtual void remove_private_directory(const std::string& path) = 0;
  // The names in a directory, "." and ".." left out; empty when it cannot
  // be read.
  virtual std::vector<std::string> directory_names(const std::string& path) = 0;
};

}  // namespace tilegrab
