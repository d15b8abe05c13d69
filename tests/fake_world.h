// An in-memory World for tests: captures output, records started programs,
// answers them from a script, keeps files in a map, and has a clock that
// only the test moves.
#pragma once

#include <functional>
#include <map>
#include <set>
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
  double clock = 0.0;                          // seconds; tests move it
  std::vector<std::vector<std::string>> runs;  // every argv started
  std::vector<std::string> events;             // "run:<argv0>", "sleep:1", ...
  std::map<std::string, std::string> files;    // path -> contents
  std::set<std::string> directories;           // existing directories
  std::set<std::string> unwritable;            // appends to these fail
  // How often each file was rewritten by put(); part of its stamp.
  std::map<std::string, unsigned long long> generation;
  unsigned slept = 0;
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

  void sleep_seconds(unsigned seconds) override {
    slept += seconds;
    events.push_back("sleep:" + std::to_string(seconds));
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
