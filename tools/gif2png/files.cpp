#include "tools/gif2png/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/companion/pending_file.h"

namespace tilegrab {
namespace {

bool fail_errno(std::string& error) {
  error = std::strerror(errno);
  return false;
}

bool unlink_if_there(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

std::string temporary_path_for(const std::string& path) {
  return path + ".gif2png-tmp";
}

bool remove_stale_temporary(const std::string& path, std::string& error) {
  if (unlink_if_there(temporary_path_for(path))) return true;
  return fail_errno(error);
}

FileRead read_file(const std::string& path, size_t most_bytes,
                   std::vector<uint8_t>& data, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail_errno(error);
    return FileRead::kFailed;
  }
  data.clear();
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<uint64_t>(st.st_size) > most_bytes) {
      ::close(fd);
      return FileRead::kTooLarge;
    }
    data.reserve(static_cast<size_t>(st.st_size));
  }
  uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      fail_errno(error);
      return FileRead::kFailed;
    }
    if (n == 0) break;
    // A file that grows while it is read, or a device or pipe without
    // end, is cut off as soon as it passes the limit.
    if (static_cast<size_t>(n) > most_bytes - data.size()) {
      ::close(fd);
      return FileRead::kTooLarge;
    }
    data.insert(data.end(), buffer, buffer + n);
  }
  ::close(fd);
  return FileRead::kRead;
}

bool replace_file(const std::string& path, std::span<const uint8_t> data,
                  std::string& error) {
  // The directory too: a GIF deleted after the rename cannot outlive its
  // PNG through a crash.
  PendingFile file;
  return file.open_at(path, temporary_path_for(path), error) &&
         file.write(data, error) &&
         file.commit(Durable::kContentsAndName, error);
}

void remove_temporary_file_on_signals() { remove_pending_file_on_signals(); }

}  // namespace tilegrab
