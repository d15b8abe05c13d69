// An in-memory world for tests, every seam to the system in one: captures
// output, records started programs, answers them from a script, keeps
// files and directories in maps, and has a clock that only the test moves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/console.h"
#include "base/directories.h"
#include "base/files.h"
#include "base/programs.h"
#include "base/stop_signal.h"

namespace tilegrab::testing {

class FakeWorld : public Console,
                  public Clock,
                  public StopSignal,
                  public Programs,
                  public Files,
                  public Directories {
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
  // Something other than a regular file planted at these paths, with what
  // it is: opening them for writing is refused with that reason.
  std::map<std::string, std::string> planted;
  // Names another user holds in a sticky directory: a rename onto them is
  // refused.
  std::set<std::string> foreign;
  // The limits every started program was given, in the order of `runs`.
  std::vector<ProgramLimits> limits;
  // Made anew (removed and made again) this often; part of its stamp.
  std::map<std::string, unsigned long long> directory_generation;
  // How many private directories were made; the next one's suffix.
  unsigned private_made = 0;
  std::set<std::string> missing_programs;  // not on PATH; others are
  bool no_locks = false;  // the file system has no locks at all
  // The path of the directory the program started now runs in (its
  // FakeOpenDirectory's), ending with "/"; empty: the run's own.
  std::string run_directory;
  std::vector<std::string> run_directories;  // each run's, as `runs`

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

  CommandStatus run_program(const std::vector<std::string>& argv,
                            const ProgramLimits& program_limits) override {
    runs.push_back(argv);
    limits.push_back(program_limits);
    events.push_back("run:" + (argv.empty() ? std::string() : argv[0]));
    run_directory = program_limits.directory != nullptr
                        ? path_of(*program_limits.directory) + "/"
                        : "";
    run_directories.push_back(run_directory);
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
    if (planted.count(path) != 0) return nullptr;
    files[path];  // created when missing
    return std::make_unique<FakeAppendFile>(*this, path);
  }

  std::string append_failure(const std::string& path) override {
    std::string dir = parent_of(path);
    if (files.count(dir) != 0) return "Not a directory";
    if (!dir.empty() && directories.count(dir) == 0)
      return "No such file or directory";
    if (unwritable.count(path) != 0) return "Permission denied";
    if (auto it = planted.find(path); it != planted.end())
      return path + " is " + it->second;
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

  // The directory itself is locked (a second holder of it is refused),
  // and the lock file made in it as the real one is; something planted
  // at its name is told as the real one tells it.
  FileLock lock_directory(OpenDirectory& dir,
                          const std::string& lock_name) override {
    std::string base = path_of(dir);
    std::string path = base + "/" + lock_name;
    if (!dir.stamp())
      return {FileLock::kFailed, nullptr, "No such file or directory"};
    if (auto it = planted.find(path); it != planted.end()) {
      if (it->second.find("symbolic link") != std::string::npos)
        return {FileLock::kPlanted, nullptr, "a symbolic link"};
    }
    if (held.count(base) != 0 || locked_elsewhere.count(base) != 0 ||
        locked_elsewhere.count(path) != 0 || held.count(path) != 0)
      return {FileLock::kTaken, nullptr, ""};
    std::string beside;
    if (directories.count(path) != 0)
      beside = "Is a directory";
    else if (auto it = planted.find(path); it != planted.end())
      beside = it->second;
    else
      files[path];
    if (no_locks) return {FileLock::kFailed, nullptr, "No locks available"};
    held.insert(base);
    if (beside.empty()) held.insert(path);
    return {
        FileLock::kHeld,
        std::make_unique<FakeHeldLock>(held, base, beside.empty() ? path : ""),
        beside};
  }

  std::optional<FileStamp> directory_stamp(const std::string& path) override {
    std::string p = without_slash(path);
    if (directories.count(p) == 0) return std::nullopt;
    FileStamp stamp;
    stamp.device = std::hash<std::string>{}(p);
    stamp.inode = directory_generation[p];
    return stamp;
  }

  bool rename_file(const std::string& from, const std::string& to,
                   std::string& reason) override {
    auto it = files.find(from);
    std::string dir = parent_of(to);
    if (foreign.count(to) != 0) {
      reason = "a file of another user is in the way";
      return false;
    }
    if (directories.count(to) != 0) {
      reason = "Is a directory";
      return false;
    }
    if (it == files.end() || (!dir.empty() && directories.count(dir) == 0)) {
      reason = "No such file or directory";
      return false;
    }
    planted.erase(to);
    put(to, std::move(it->second));
    files.erase(from);
    return true;
  }

  std::unique_ptr<OpenDirectory> open_directory(const std::string& path,
                                                std::string& reason) override {
    std::string p = without_slash(path);
    if (directories.count(p) == 0) {
      reason =
          files.count(p) != 0 ? "Not a directory" : "No such file or directory";
      return nullptr;
    }
    return std::make_unique<FakeOpenDirectory>(*this, p);
  }

  std::unique_ptr<OpenDirectory> make_private_directory(
      OpenDirectory& in, const std::string& prefix, std::string& name,
      std::string& reason) override {
    if (!in.stamp()) {
      reason = "No such file or directory";
      return nullptr;
    }
    name = prefix + std::to_string(100000 + ++private_made);
    std::string path = path_of(in) + "/" + name;
    directories.insert(path);
    return std::make_unique<FakeOpenDirectory>(*this, path);
  }

  void remove_private_directory(OpenDirectory& in, const std::string& name,
                                std::optional<FileStamp> only) override {
    std::string p = path_of(in) + "/" + name;
    events.push_back("remove-private:" + p);
    if (only && directory_stamp(p) != only) return;
    if (directories.erase(p) == 0) return;
    std::erase_if(files,
                  [&](const auto& file) { return parent_of(file.first) == p; });
  }

  std::vector<std::string> directory_names(OpenDirectory& dir) override {
    if (!dir.stamp()) return {};
    return directory_names(path_of(dir));
  }

  std::vector<std::string> directory_names(const std::string& path) {
    std::string p = without_slash(path);
    std::set<std::string> names;
    for (const auto& [file, contents] : files)
      if (parent_of(file) == p) names.insert(file.substr(p.size() + 1));
    for (const std::string& dir : directories)
      if (parent_of(dir) == p) names.insert(dir.substr(p.size() + 1));
    return {names.begin(), names.end()};
  }

  // Removes a directory with all in it and makes it again, as another
  // program could during a run: a new directory under the same path.
  void renew_directory(const std::string& path) {
    std::string p = without_slash(path);
    std::erase_if(files, [&](const auto& file) {
      return file.first.starts_with(p + "/");
    });
    std::erase_if(directories, [&](const std::string& dir) {
      return dir.starts_with(p + "/");
    });
    // The old lock file went with it: a lock is on a file, not a path.
    std::erase_if(held, [&](const std::string& lock) {
      return lock == p || lock.starts_with(p + "/");
    });
    directories.insert(p);
    ++directory_generation[p];
  }

  static std::string without_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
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
    FakeHeldLock(std::set<std::string>& held, std::string dir, std::string file)
        : held_(held), dir_(std::move(dir)), file_(std::move(file)) {}
    ~FakeHeldLock() override {
      held_.erase(dir_);
      held_.erase(file_);
    }
    FakeHeldLock(const FakeHeldLock&) = delete;
    FakeHeldLock& operator=(const FakeHeldLock&) = delete;

   private:
    std::set<std::string>& held_;
    std::string dir_;
    std::string file_;
  };

  // A directory of `directories` held open: its files are those of
  // `files` under its path, as long as it is the directory that was
  // opened (not removed, nor made anew under the same path).
  class FakeOpenDirectory : public OpenDirectory {
   public:
    FakeOpenDirectory(FakeWorld& world, std::string path)
        : world_(world),
          path_(std::move(path)),
          generation_(world_.directory_generation[path_]) {}

    const std::string& path() const { return path_; }

    std::unique_ptr<AppendFile> open_append(const std::string& name,
                                            const std::string& shown,
                                            std::string& reason) override {
      std::string file = at(name);
      if (!alive()) {
        reason = "No such file or directory";
        return nullptr;
      }
      if (world_.directories.count(file) != 0) {
        reason = "Is a directory";
        return nullptr;
      }
      if (auto it = world_.planted.find(file); it != world_.planted.end()) {
        reason = shown + " is " + it->second;
        return nullptr;
      }
      world_.files[file];  // created when missing
      return std::make_unique<FakeAppendFile>(world_, file);
    }
    std::optional<std::string> read_prefix(const std::string& name,
                                           std::size_t limit) override {
      if (!alive()) return std::nullopt;
      return world_.read_prefix(at(name), limit);
    }
    std::optional<FileStamp> file_stamp(const std::string& name) override {
      if (!alive()) return std::nullopt;
      return world_.file_stamp(at(name));
    }
    void remove_file(const std::string& name) override {
      if (alive()) world_.remove_file(at(name));
    }
    bool move_file(const std::string& name, OpenDirectory& to,
                   const std::string& to_name, std::string& reason) override {
      auto& target = dynamic_cast<FakeOpenDirectory&>(to);
      if (!alive() || !target.alive()) {
        reason = "No such file or directory";
        return false;
      }
      return world_.rename_file(at(name), target.at(to_name), reason);
    }
    std::optional<FileStamp> stamp() override {
      if (!alive()) return std::nullopt;
      return world_.directory_stamp(path_);
    }

   private:
    bool alive() const {
      return world_.directories.count(path_) != 0 &&
             world_.directory_generation[path_] == generation_;
    }
    std::string at(const std::string& name) const { return path_ + "/" + name; }

    FakeWorld& world_;
    std::string path_;
    unsigned long long generation_;
  };

 public:
  // The path of a directory this world opened.
  static std::string path_of(OpenDirectory& dir) {
    return dynamic_cast<FakeOpenDirectory&>(dir).path();
  }

 private:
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
