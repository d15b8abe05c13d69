// The real files: POSIX calls by path, each append one write.
#pragma once

#include "base/console.h"
#include "base/files.h"
#include "base/stop_signal.h"

namespace tilegrab {

class PosixFiles : public Files {
 public:
  // A stop asked for while an opening or a read waits ends the run, told
  // on `console`.
  PosixFiles(Console& console, StopSignal& stop);

  std::unique_ptr<AppendFile> open_append(const std::string& path) override;
  std::string append_failure(const std::string& path) override;
  std::unique_ptr<ReadFile> open_read(const std::string& path) override;
  std::optional<std::string> read_prefix(const std::string& path,
                                         std::size_t limit) override;
  void remove_file(const std::string& path) override;
  bool is_file(const std::string& path) override;
  std::optional<FileStamp> file_stamp(const std::string& path) override;
  bool rename_file(const std::string& from, const std::string& to,
                   std::string& reason) override;

 private:
  Console& console_;
  StopSignal& stop_;
};

}  // namespace tilegrab
