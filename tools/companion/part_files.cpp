#include "tools/companion/part_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>

namespace tilegrab {
namespace {

constexpr size_t kUniqueLength = 6;  // mkstemp's XXXXXX

struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the part `name` in `dir` when it is a leftover; true when it
// did.
bool remove_if_left(int dir, const char* name) {
  int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // a link among them, or gone meanwhile
  struct stat open, named;
  // A writer holds its part locked until the part is renamed or removed.
  bool left = ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) &&
              open.st_uid == ::geteuid() &&
              ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
              ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
              same_file(open, named) && ::unlinkat(dir, name, 0) == 0;
  ::close(fd);
  return left;
}

}  // namespace

std::string_view final_name_of_part(std::string_view name) {
  const size_t marker = name.rfind(kPartMarker);
  if (marker == std::string_view::npos || marker == 0 ||
      name.size() - marker - kPartMarker.size() != kUniqueLength)
    return {};
  for (char c : name.substr(marker + kPartMarker.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return name.substr(0, marker);
}

int make_part(const std::string& path, std::string& part) {
  // A run sweeping leftovers could take a new part for one between its
  // making and its locking: a part whose name no longer names it is made
  // anew.
  for (int attempt = 0; attempt < 3; ++attempt) {
    part = path + std::string(kPartMarker) + std::string(kUniqueLength, 'X');
    int fd = ::mkstemp(part.data());
    if (fd < 0) return -1;
    struct stat open, named;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool still_named = ::fstat(fd, &open) == 0 &&
                             ::lstat(part.c_str(), &named) == 0 &&
                             same_file(open, named);
    if (locked && still_named) return fd;
    if (still_named) ::unlink(part.c_str());
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void remove_leftover_parts(
    const std::string& dir, const std::function<bool(std::string_view)>& own,
    const std::function<void(const std::string&)>& removed) {
  std::unique_ptr<DIR, CloseDir> listing(::opendir(dir.c_str()));
  if (!listing) return;
  const int fd = ::dirfd(listing.get());
  while (const struct dirent* entry = ::readdir(listing.get())) {
    const std::string_view final_name = final_name_of_part(entry->d_name);
    if (final_name.empty() || !own(final_name)) continue;
    if (remove_if_left(fd, entry->d_name))
      removed(dir + (dir.ends_with('/') ? "" : "/") + entry->d_name);
  }
}

}  // namespace tilegrab
