// An in-memory World for tests: captures output, records started programs,
// answers them from a script, keeps files in a map, and has a clock that
// only the test moves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/world.h"

namespace tilegrab::testing {

class FakeWorld : public World {
 public:
  std::string out;                             // everything printed
  std::string err;                             // everything on stderr
  std::string status;                          // the status line shown now
  bool terminal = false;                       // stderr is a terminal
  int columns = 0;                             // its width; 0: none told
  double clock = 0.0;                          // seconds; tests move it
  std::vector<std::vector<std::string>> runs;  // every argv started
  std::vector<std::string> events;             // "run:<argv0>", "sleep:1", ...
  std::map<std::string, std::string> files;    // path -> contents
  std::set<std::string> directories;           // existing directories
  std::set<std::string> unwritable;            // appends to these fail
  std::set<std::string> unreadable;  // open_read opens these, reads fail
  // The most a read of open_read hands back at once; 0: as much as asked.
  std::size_t read_piece = 0;
  std::size_t bytes_read = 0;  // handed back by open_read's files so far
  // How often each file was rewritten by put(); part of its stamp.
  std::map<std::string, unsigned long long> generation;
  double slept = 0;                        // seconds slept in all
  int stop_signal = 0;                     // what stop_requested() answers
  std::set<std::string> locked_elsewhere;  // another process holds these
  std::set<std::string> held;              // the locks this run holds
  std::set<std::string> missing_programs;  // not on PATH; others are

  // Answers a started program; may change `files`.  Default: success.
  std::function<CommandStatus(const std::vector<std::string>&)> on_run;

  void print(std::string_view text) override {
    status.clear();
    out.append(text);
  }
  void flush() override {}

  void print_error(std::string_view text) override {
    status.clear();
    err.append(text);
    events.push_back("error:" + std::string(text));
  }
  bool error_is_terminal() override { return terminal; }
  int error_columns() override { return columns; }
  void show_status(std::string_view line) override {
    status = line;
    events.push_back("status:" + status);
  }
  double clock_seconds() override { return clock; }

  // Writes a file as a program would: a new version, with a new stamp.
  void put(const std::string& path, std::string contents) {
    files[path] = std::move(contents);
    ++generation[path];
  }

  CommandStatus run_program(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    events.push_back("run:" + (argv.empty() ? std::string() : argv[0]));
    if (on_run) return on_run(argv);
    return {};
  }

  bool find_program(const std::string& name) override {
    return missing_programs.count(name) == 0;
  }

  // Sleeping moves the clock on, as it does in the world.
  void sleep_seconds(double seconds) override {
    slept += seconds;
    clock += seconds;
    std::ostringstream shown;
    shown << seconds;
    events.push_back("sleep:" + shown.str());
  }

  int stop_requested() override { return stop_signal; }

  std::unique_ptr<AppendFile> open_append(const std::string& path) override {
    std::string dir = parent_of(path);
    if (!dir.empty() && directories.count(dir) == 0) return nullptr;
    files[path];  // created when missing
    return std::make_unique<FakeAppendFile>(*this, path);
  }

  std::string append_failure(const std::string& path) override {
    std::string dir = parent_of(path);
    if (files.count(dir) != 0) return "Not a directory";
    if (!dir.empty() && directories.count(dir) == 0)
      return "No such file or directory";
    if (unwritable.count(path) != 0) return "Permission denied";
    return "";
  }

  bool make_directory(const std::string& path) override {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::string parent = parent_of(p);
    if (!parent.empty() && directories.count(parent) == 0) return false;
    if (files.count(p) != 0) return false;  // a file has the name
    return directories.insert(p).second;
  }

  // Reads what the file holds when it is opened.
  std::unique_ptr<ReadFile> open_read(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<FakeReadFile>(
        it->second, unreadable.count(path) != 0, read_piece, bytes_read);
  }

  std::optional<std::string> read_prefix(const std::string& path,
                                         std::size_t limit) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second.substr(0, limit);
  }

  void remove_file(const std::string& path) override {
    events.push_back("remove:" + path);
    files.erase(path);
  }

  bool is_file(const std::string& path) override {
    return files.count(path) != 0;
  }

  std::optional<FileStamp> file_stamp(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    FileStamp stamp;
    stamp.inode = generation[path];
    stamp.size = static_cast<long long>(it->second.size());
    return stamp;
  }

  // The file is made as the real one is; a directory of that name, or
  // none to make it in, fails the lock.
  FileLock lock_file(const std::string& path) override {
    std::string dir = parent_of(path);
    if (directories.count(path) != 0)
      return {FileLock::kFailed, nullptr, "Is a directory"};
    if (!dir.empty() && directories.count(dir) == 0)
      return {FileLock::kFailed, nullptr, "No such file or directory"};
    files[path];
    if (locked_elsewhere.count(path) != 0 || held.count(path) != 0)
      return {FileLock::kTaken, nullptr, ""};
    held.insert(path);
    return {FileLock::kHeld, std::make_unique<FakeHeldLock>(held, path), ""};
  }

  // "a/b/c" -> "a/b"; "c" -> "".
  static std::string parent_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    std::string dir = path.substr(0, slash);
    return dir.empty() ? "/" : dir;
  }

 private:
  class FakeHeldLock : public HeldLock {
   public:
    FakeHeldLock(std::set<std::string>& held, std::string path)
        : held_(held), path_(std::move(path)) {}
    ~FakeHeldLock() override { held_.erase(path_); }
    FakeHeldLock(const FakeHeldLock&) = delete;
    FakeHeldLock& operator=(const FakeHeldLock&) = delete;

   private:
    std::set<std::string>& held_;
    std::string path_;
  };

  class FakeReadFile : public ReadFile {
   public:
    FakeReadFile(std::string contents, bool fails, std::size_t piece,
                 std::size_t& counted)
        : contents_(std::move(contents)),
          fails_(fails),
          piece_(piece),
          counted_(counted) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override {
      if (fails_) return -1;
      if (piece_ != 0) size = std::min(size, piece_);
      std::size_t n = contents_.copy(buffer, size, at_);
      at_ += n;
      counted_ += n;
      return static_cast<std::ptrdiff_t>(n);
    }

   private:
    std::string contents_;
    bool fails_;
    std::size_t piece_;
    std::size_t& counted_;
    std::size_t at_ = 0;
  };

  class FakeAppendFile : public AppendFile {
   public:
    FakeAppendFile(FakeWorld& world, std::string path)
        : world_(world), path_(std::move(path)) {}
    // By path, as the real one: a directory gone fails the append.
    bool append(std::string_view bytes) override {
      if (world_.unwritable.count(path_)) return false;
      std::string dir = parent_of(path_);
      if (!dir.empty() && world_.directories.count(dir) == 0) return false;
      world_.files[path_].append(bytes);
      return true;
    }

   private:
    FakeWorld& world_;
    std::string path_;
  };
};

}  // namespace tilegrab::testing
