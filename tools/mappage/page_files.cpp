/*
 * Puts the map page on disk. has_leaflet() tells whether the needed Leaflet files can be opened;
 * write_page() makes the folders, copies Leaflet file by file through memory and then writes the
 * page's own files. The helpers return false and leave a message with the path in `error`; their
 * callers stop at the first failure and pass that message on.
 */
#include "tools/mappage/page_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tools/companion/files.h"
#include "tools/companion/text_escape.h"
#include "tools/mappage/page_assets.h"
#include "tools/mappage/reduced_copies.h"

namespace tilegrab {
namespace {

// What the page takes of Leaflet, as Debian's libjs-leaflet lays it out:
// the script, its style and the images the style names.
constexpr const char* kLeafletFiles[] = {"leaflet.js",
                                         "leaflet.css",
                                         "images/layers.png",
                                         "images/layers-2x.png",
                                         "images/marker-icon.png",
                                         "images/marker-icon-2x.png",
                                         "images/marker-shadow.png"};

// Appends to `bytes`, so the caller hands in an empty string for each file. open_regular leaves a
// bare reason in `error`, and the path is put before it here.
bool read_whole(const std::string& path, std::string& bytes,
                std::string& error) {
  File file;
  if (open_regular(path, file, error) != Opened::kOk) {
    error = path + ": " + error;
    return false;
  }
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    bytes.append(buffer, got);
  // fread gives 0 both at the end of the file and on a failure. Only ferror tells them apart;
  // without it a file read in part would be copied as if whole.
  if (std::ferror(file.get())) {
    error = path + ": cannot be read";
    return false;
  }
  return true;
}

bool put(const std::string& path, std::string_view bytes, std::string& error) {
  auto write = [bytes](std::FILE* file, std::string* reason) {
    // A short count from fwrite means failure, such as a full disk. The reason is a bare phrase
    // here; the path is put before it below.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      *reason = std::strerror(errno);
      return false;
    }
    return true;
  };
  if (write_file(path, write, error)) return true;
  error = "cannot write " + path + ": " + error;
  return false;
}

// A directory made where none is; one already there will do.
bool make_directory(const std::string& path, std::string& error) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  struct stat st {};
  // EEXIST is also given for a plain file of that name, so stat has to confirm a directory. stat
  // follows links, so a link to a directory will do.
  if (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return true;
  error = "cannot make the directory " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool has_leaflet(const std::string& leaflet_dir, std::string& error) {
  for (const char* name : kLeafletFiles) {
    File file;
    std::string reason;
    const std::string path = join_path(leaflet_dir, name);
    if (open_regular(path, file, reason) != Opened::kOk) {
      error = path;
      error += ": ";
      error += reason;
      return false;
    }
  }
  return true;
}

std::string page_html(const std::string& title) {
  std::string page = kPageHtmlTemplate;
  const std::string_view mark = "@TITLE@";
  const size_t at = page.find(mark);
  // Only the first mark is filled in, and a template without one is returned as it is.
  if (at != std::string::npos) page.replace(at, mark.size(), xml_text(title));
  return page;
}

bool make_page_folders(const std::string& maps_dir, std::string& error) {
  // The order matters: mkdir makes one level at a time, so maps-page/ has to come before the
  // folders in it.
  const std::string folder = join_path(maps_dir, kPageFolder);
  return make_directory(folder, error) &&
         make_directory(join_path(folder, "images"), error) &&
         make_directory(join_path(maps_dir, kReducedFolder), error);
}

bool write_page(const std::string& maps_dir, const std::string& leaflet_dir,
                const std::string& title, const std::string& data_script,
                std::string& error) {
  const std::string folder = join_path(maps_dir, kPageFolder);
  if (!make_page_folders(maps_dir, error)) return false;
  for (const char* name : kLeafletFiles) {
    std::string bytes;
    if (!read_whole(join_path(leaflet_dir, name), bytes, error) ||
        !put(join_path(folder, name), bytes, error))
      return false;
  }
  // The page last: it stands only when all it loads is there.
  return put(join_path(folder, "page.js"), kPageScript, error) &&
         put(join_path(folder, "page.css"), kPageStyle, error) &&
         put(join_path(folder, "data.js"), data_script, error) &&
         put(join_path(maps_dir, kPageName), page_html(title), error);
}

}  // namespace tilegrab
