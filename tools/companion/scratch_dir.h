// For the companion programs' tests: a directory of their own to write
// in, and whole files written and read back.
#pragma once

#include <string>
#include <vector>

namespace tilegrab {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end, also where a test took permissions away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

// A file holding `text` exactly; throws when it cannot be written.
void write_text(const std::string& path, const std::string& text);
// A file's bytes; "" when it cannot be read.
std::string read_text(const std::string& path);

}  // namespace tilegrab
