// The real directories: mkdir, flock, mkdtemp and a removal that keeps
// within the directory it was given.
#pragma once

#include "base/directories.h"

namespace tilegrab {

class PosixDirectories : public Directories {
 public:
  bool make_directory(const std::string& path) override;
  FileLock lock_file(const std::string& path) override;
  std::optional<FileStamp> directory_stamp(const std::string& path) override;
  std::optional<std::string> make_private_directory(
      const std::string& path_prefix, std::string& reason) override;
  void remove_private_directory(const std::string& path) override;
  std::vector<std::string> directory_names(const std::string& path) override;
};

}  // namespace tilegrab
