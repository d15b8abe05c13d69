/*
 * Gives tests a private directory and whole-file reading and writing. The constructor makes the
 * directory, and the destructor restores permissions before it removes the tree.
 */
#include "tools/companion/scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tilegrab {

ScratchDir::ScratchDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tilegrab-tools-test.XXXXXX")
          .string();
  // mkdtemp fills in the X's in place, so pattern holds the real path afterwards.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("test fixture: cannot make a scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  // With an error code these calls report failures without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  // Tests take permissions away; give them back so that all can go.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, ignored);
  fs::permissions(path_, fs::perms::owner_all, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::names() const {
  std::vector<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    result.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare whole lists.
  std::sort(result.begin(), result.end());
  return result;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushing here brings out write errors that buffering would hide until the destructor.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty file and an unreadable one both end as "".
  text << in.rdbuf();
  return text.str();
}

}  // namespace tilegrab
