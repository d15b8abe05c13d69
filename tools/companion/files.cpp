/*
 * Opens, identifies, reads and replaces files for the companion programs. Reading starts with
 * open_regular, whose File closes the stream when it goes; LineReader and read_pieces only borrow
 * a stream, which must outlive them. Writing goes through a pending file that takes the final name
 * only after its contents are written.
 */
#include "tools/companion/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/companion/pending_file.h"

namespace tilegrab {
namespace {

bool fail_errno(std::string& error, int code) {
  error = std::strerror(code);
  return false;
}

}  // namespace

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string join_path(const std::string& directory, const std::string& name) {
  // An empty directory adds no slash, so that "" and "a" give "a" and not "/a" in the root.
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

Opened open_regular(const std::string& path, File& file, std::string& error) {
  // Not blocking, lest a FIFO in the file's place wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, since later library calls may change errno.
    int code = errno;
    fail_errno(error, code);
    return code == ENOENT ? Opened::kMissing : Opened::kFailed;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    fail_errno(error, errno);
    ::close(fd);
    return Opened::kFailed;
  }
  // The descriptor is checked, not the path, so the answer holds for the very file opened even if
  // the path is replaced meanwhile.
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return Opened::kFailed;
  }
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    fail_errno(error, errno);
    ::close(fd);
    return Opened::kFailed;
  }
  // From here `file` owns the stream, and closing that closes the descriptor too; the failure
  // paths above close it themselves.
  file.reset(stream);
  return Opened::kOk;
}

bool is_open_file(const std::string& path, std::FILE* file) {
  struct stat named, open;
  return ::stat(path.c_str(), &named) == 0 &&
         ::fstat(::fileno(file), &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

LineReader::LineReader(std::FILE* file, uint64_t limit)
    : file_(file), limit_(limit) {}

// A last line without '\n' still counts, and so does one cut off by the limit: with a limit of 5,
// "ab\ncdef" gives "ab", then "cd", then false. An overlong line is consumed up to its '\n', so
// the next call starts on a fresh line.
bool LineReader::next(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  bool any = false;
  while (consumed_ < limit_) {
    int c = std::getc(file_);
    if (c == EOF) break;
    ++consumed_;
    any = true;
    if (c == '\n') return true;
    if (line.size() < kMaxLine)
      line.push_back(static_cast<char>(c));
    else
      too_long = true;
  }
  // A read error drops the partial line.
  return any && !std::ferror(file_);
}

ReadPiece read_pieces(std::FILE* file) {
  return [file](char* buffer, size_t size) -> std::ptrdiff_t {
    size_t n = std::fread(buffer, 1, size, file);
    // Bytes that arrived before an error are delivered first; -1 is returned only when none came.
    if (n == 0 && std::ferror(file)) return -1;
    return static_cast<std::ptrdiff_t>(n);
  };
}

bool write_file(const std::string& path,
                const std::function<bool(std::FILE*, std::string*)>& write,
                std::string& error) {
  PendingFile file;
  // The order matters: the commit is reached only when `write` has succeeded.
  return file.open_beside(path, error) && write(file.stream(), &error) &&
         file.commit(Durable::kContents, error);
}

}  // namespace tilegrab
