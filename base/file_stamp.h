// What tells one version of a file from the next.
#pragma once

namespace tilegrab {

// A file that is rewritten or replaced by another gets a different stamp.
struct FileStamp {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = 0;
  long long modified_ns = 0;  // last change of the contents
  long long changed_ns = 0;   // last change of the contents or the inode

  bool operator==(const FileStamp&) const = default;
};

}  // namespace tilegrab
