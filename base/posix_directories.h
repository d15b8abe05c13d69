// The real directories: mkdir, a directory held open by its descriptor
// and everything done within it by openat, renameat, unlinkat, fstatat
// and mkdirat; flock on the directory itself and on its lock file.
#pragma once

#include "base/directories.h"

namespace tilegrab {

class PosixDirectories : public Directories {
 public:
  bool make_directory(const std::string& path) override;
  std::unique_ptr<OpenDirectory> open_directory(const std::string& path,
                                                std::string& reason) override;
  std::optional<FileStamp> directory_stamp(const std::string& path) override;
  FileLock lock_directory(OpenDirectory& dir,
                          const std::string& lock_name) override;
  std::unique_ptr<OpenDirectory> make_private_directory(
      OpenDirectory& in, const std::string& prefix, std::string& name,
      std::string& reason) override;
  void remove_private_directory(OpenDirectory& in, const std::string& name,
                                std::optional<FileStamp> only) override;
  std::vector<std::string> directory_names(OpenDirectory& dir) override;
};

}  // namespace tilegrab
