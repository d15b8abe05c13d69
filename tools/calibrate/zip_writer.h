// A ZIP archive written with minizip into a stream that the caller
// opened (tilegrab::write_file's), every entry dated alike so that the
// same contents give the same bytes.

#ifndef TILEGRAB_TOOLS_CALIBRATE_ZIP_WRITER_H_
#define TILEGRAB_TOOLS_CALIBRATE_ZIP_WRITER_H_

#include <cstdio>
#include <string>

namespace calibrate {

class ZipWriter {
 public:
  // Starts an archive at the stream's position; ok() tells whether it
  // could.
  explicit ZipWriter(std::FILE* file);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool ok() const { return zip_ != nullptr; }

  // Adds the entry `name` holding `data`, deflated or stored as it is
  // (JPEG does not shrink).  False on a failure to write.
  bool add(const std::string& name, const std::string& data, bool deflate);

  // Writes the central directory; false on a failure to write.  The
  // stream stays open.
  bool finish();

 private:
  void* zip_ = nullptr;
};

}  // namespace calibrate

#endif  // TILEGRAB_TOOLS_CALIBRATE_ZIP_WRITER_H_
