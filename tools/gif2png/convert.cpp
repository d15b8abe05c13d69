/*
 * Runs the gif2png command: run reads the options and hands each named file to convert_file, which
 * wraps convert. There a GIF is read, decoded to an indexed image, encoded as PNG and put in
 * place, and each step starts only if the one before succeeded. Failures travel back as a false
 * result and a message that begins with the GIF's path; run prints it and goes on to the next
 * file.
 */
#include "tools/gif2png/convert.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "build_settings.h"
#include "tools/companion/command_line.h"
#include "tools/gif2png/files.h"
#include "tools/gif2png/gif_reader.h"
#include "tools/gif2png/parallel.h"

namespace tilegrab {
namespace {

const Program kProgram = {
    "gif2png", "usage: gif2png [-O] [-d] [--] FILE.gif...\n",
    "Writes FILE.png beside each FILE.gif: the GIF's first image as a "
    "palette PNG.\n",
    TILEGRAB_VERSION};

// The one-letter options, which may be given together ("-Od").
const LetterOptionRow<Options> kOptions[] = {
    {'O', false, "make the PNG as small as it gets (slower)",
     [](const std::string&, Options& o, std::string&) {
       // The handlers set separate fields, so -O and -d work in either order.
       o.effort = Effort::kBest;
       return true;
     }},
    {'d', false, "delete each GIF once its PNG is written",
     [](const std::string&, Options& o, std::string&) {
       o.delete_gif = true;
       return true;
     }},
};

// No map tile comes near this: a larger file is refused unread, so that
// a broken or hostile download cannot take the memory of a small device.
constexpr size_t kMostGifBytes = size_t{64} << 20;

// Ignores case, so "a.GIF" counts too.
bool ends_with_gif(const std::string& name) {
  if (name.size() < 4) return false;
  const char* tail = name.c_str() + name.size() - 4;
  return strncasecmp(tail, ".gif", 4) == 0;
}

bool convert(const std::string& gif_path, const Options& options,
             std::string& error) {
  std::string png_path = png_path_for(gif_path);
  std::string reason;
  // Done before the GIF is read, so that a leftover temporary file goes even when this conversion
  // then fails.
  if (!remove_stale_temporary(png_path, reason)) {
    error = gif_path + ": cannot remove the stale " +
            temporary_path_for(png_path) + ": " + reason;
    return false;
  }
  std::vector<uint8_t> gif;
  switch (tilegrab::read_file(gif_path, kMostGifBytes, gif, reason)) {
    case tilegrab::FileRead::kRead:
      break;
    case FileRead::kFailed:
      error = gif_path + ": cannot read it: " + reason;
      return false;
    // The message spells out the size, so it has to change together with kMostGifBytes.
    case FileRead::kTooLarge:
      error = gif_path + ": larger than 64 MiB, far more than any map tile; " +
              "not converted (check what was downloaded)";
      return false;
  }
  IndexedImage image;
  if (!decode_gif(gif, image, reason)) {
    error = gif_path + ": " + reason;
    return false;
  }
  std::vector<uint8_t> png;
  if (!encode_png(image, options.effort, png, reason)) {
    error = gif_path + ": " + reason;
    return false;
  }
  if (!replace_file(png_path, png, reason)) {
    error = gif_path + ": cannot write " + png_path + ": " + reason +
            "; check that its directory is writable";
    return false;
  }
  // Comes last, once replace_file has reported success: any earlier failure returns with the GIF
  // still there. If the deletion itself fails, the PNG stays and the file counts as failed.
  if (options.delete_gif && ::unlink(gif_path.c_str()) != 0) {
    error = gif_path + ": " + png_path + " written, but cannot delete " +
            "the GIF: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

// "a.gif" becomes "a.png", while a name without that ending keeps all of it: "tile" becomes
// "tile.png".
std::string png_path_for(const std::string& gif_path) {
  if (ends_with_gif(gif_path))
    return gif_path.substr(0, gif_path.size() - 4) + ".png";
  return gif_path + ".png";
}

bool convert_file(const std::string& gif_path, const Options& options,
                  std::string& error) {
  try {
    return convert(gif_path, options, error);
  } catch (const std::bad_alloc&) {
    // Turned into an ordinary failure, so one image too big for memory does not stop the files
    // after it.
    error = gif_path + ": out of memory";
    return false;
  }
}

int run(const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
  Options options;
  size_t i = 0;
  const int ended =
      read_options<Options>(kProgram, kOptions, args, options, out, err, i);
  // A value of zero or more is the exit status to end with; a negative one means go on, with i at
  // the first file name.
  if (ended >= 0) return ended;
  if (i == args.size()) return usage_error(kProgram, err, "no GIF file named");
  // The threads -O shares its work out to start while the first GIF is
  // read and decoded.
  if (options.effort == Effort::kBest) start_workers();
  int status = 0;
  for (; i < args.size(); ++i) {
    std::string error;
    if (!convert_file(args[i], options, error)) {
      err << "gif2png: " << error << "\n";
      // Stays 1 once set, whatever later files do, so the exit status tells whether any file
      // failed.
      status = 1;
    }
  }
  return status;
}

}  // namespace tilegrab
