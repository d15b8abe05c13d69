#include "tools/gif2png/convert.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "tools/gif2png/files.h"
#include "tools/gif2png/gif_reader.h"

namespace gif2png {
namespace {

const char kUsage[] = "usage: gif2png [-O] [-d] [--] FILE.gif...\n";

bool ends_with_gif(const std::string& name) {
  if (name.size() < 4) return false;
  const char* tail = name.c_str() + name.size() - 4;
  return strncasecmp(tail, ".gif", 4) == 0;
}

bool convert(const std::string& gif_path, const Options& options,
             std::string* error) {
  std::string png_path = png_path_for(gif_path);
  std::vector<uint8_t> gif;
  std::string reason;
  if (!read_file(gif_path, &gif, &reason)) {
    *error = gif_path + ": cannot read it: " + reason;
    return false;
  }
  IndexedImage image;
  if (!decode_gif(gif, &image, &reason)) {
    *error = gif_path + ": " + reason;
    return false;
  }
  std::vector<uint8_t> png;
  if (!encode_png(image, options.effort, &png, &reason)) {
    *error = gif_path + ": " + reason;
    return false;
  }
  if (!replace_file(png_path, png, &reason)) {
    *error = gif_path + ": cannot write " + png_path + ": " + reason +
             "; check that its directory is writable";
    return false;
  }
  if (options.delete_gif && ::unlink(gif_path.c_str()) != 0) {
    *error = gif_path + ": " + png_path + " written, but cannot delete " +
             "the GIF: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

std::string png_path_for(const std::string& gif_path) {
  if (ends_with_gif(gif_path))
    return gif_path.substr(0, gif_path.size() - 4) + ".png";
  return gif_path + ".png";
}

bool convert_file(const std::string& gif_path, const Options& options,
                  std::string* error) {
  try {
    return convert(gif_path, options, error);
  } catch (const std::bad_alloc&) {
    *error = gif_path + ": out of memory";
    return false;
  }
}

int run(const std::vector<std::string>& args, std::ostream& err) {
  Options options;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    // A lone "-" is a file name, as everywhere.
    if (arg.size() < 2 || arg[0] != '-') break;
    for (char flag : arg.substr(1)) {
      if (flag == 'O') {
        options.effort = Effort::kBest;
      } else if (flag == 'd') {
        options.delete_gif = true;
      } else {
        err << "gif2png: unknown option -" << flag << "\n" << kUsage;
        return 2;
      }
    }
  }
  if (i == args.size()) {
    err << "gif2png: no GIF file named\n" << kUsage;
    return 2;
  }
  int status = 0;
  for (; i < args.size(); ++i) {
    std::string error;
    if (!convert_file(args[i], options, &error)) {
      err << "gif2png: " << error << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace gif2png
