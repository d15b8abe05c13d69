/*
 * Drives minizip over a stdio stream that the caller owns. The constructor hands minizip a table
 * of callbacks and gets an archive handle; each add() opens, writes and closes one entry, and
 * finish() writes the directory and clears the handle. A null handle thus means that the archive
 * never started or is finished, and both add() and finish() then return false.
 */
#include "tools/calibrate/zip_writer.h"

#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <limits>

namespace tilegrab {
namespace {

// 1 January 1980, midnight, as MS-DOS keeps dates: the first it can.
constexpr uLong kDosDate = (1u << 21) | (1u << 16);

// minizip's file functions over the caller's stream, which the archive
// neither opens nor closes.
voidpf open_stream(voidpf opaque, const void*, int) { return opaque; }
uLong read_stream(voidpf, voidpf stream, void* buf, uLong size) {
  return uLong(std::fread(buf, 1, size, static_cast<std::FILE*>(stream)));
}
uLong write_stream(voidpf, voidpf stream, const void* buf, uLong size) {
  return uLong(std::fwrite(buf, 1, size, static_cast<std::FILE*>(stream)));
}
// A failure becomes the all-ones value, since the return type is unsigned.
ZPOS64_T tell_stream(voidpf, voidpf stream) {
  off_t at = ::ftello(static_cast<std::FILE*>(stream));
  return at < 0 ? ZPOS64_T(-1) : ZPOS64_T(at);
}
// The stream must be seekable: when an entry closes, minizip goes back to fill in its checksum and
// sizes.
long seek_stream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
               : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                  : SEEK_SET;
  if (offset > ZPOS64_T(std::numeric_limits<off_t>::max())) return -1;
  return ::fseeko(static_cast<std::FILE*>(stream), off_t(offset), whence);
}
int close_stream(voidpf, voidpf) { return 0; }
int stream_error(voidpf, voidpf stream) {
  return std::ferror(static_cast<std::FILE*>(stream));
}

}  // namespace

ZipWriter::ZipWriter(std::FILE* file) {
  zlib_filefunc64_def functions = {open_stream,  read_stream, write_stream,
                                   tell_stream,  seek_stream, close_stream,
                                   stream_error, file};
  // The name is unused, because open_stream returns the opaque pointer, here `file`, as the
  // stream.
  zip_ = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
}

// Closes an archive that finish() did not; the status is lost here, so a caller that needs it must
// call finish().
ZipWriter::~ZipWriter() {
  if (zip_) zipClose(zip_, nullptr);
}

bool ZipWriter::add(const std::string& name, const std::string& data,
                    bool deflate) {
  // minizip takes the length as unsigned, so a larger size would be cut by the cast below.
  if (!zip_ || data.size() > std::numeric_limits<unsigned>::max()) return false;
  zip_fileinfo info;
  std::memset(&info, 0, sizeof info);
  info.dosDate = kDosDate;
  if (zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0,
                            nullptr, deflate ? Z_DEFLATED : 0,
                            deflate ? Z_BEST_COMPRESSION : 0, 0) != ZIP_OK)
    return false;
  bool written =
      zipWriteInFileInZip(zip_, data.data(), unsigned(data.size())) == ZIP_OK;
  // The entry is closed even after a failed write, so that no entry stays open in the archive.
  return zipCloseFileInZip(zip_) == ZIP_OK && written;
}

bool ZipWriter::finish() {
  if (!zip_) return false;
  int status = zipClose(zip_, nullptr);
  // Cleared whatever the status, so that the destructor does not close the handle again.
  zip_ = nullptr;
  return status == ZIP_OK;
}

}  // namespace tilegrab
