#include "tools/gif2png/convert.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "build_settings.h"
#include "tools/gif2png/files.h"
#include "tools/gif2png/gif_reader.h"
#include "tools/gif2png/parallel.h"

namespace gif2png {
namespace {

const char kUsage[] = "usage: gif2png [-O] [-d] [--] FILE.gif...\n";

// The one-letter options, which may be given together ("-Od").
struct Flag {
  char letter;
  const char* help;
  void (*set)(Options*);
};
const Flag kFlags[] = {
    {'O', "make the PNG as small as it gets (slower)",
     [](Options* o) { o->effort = Effort::kBest; }},
    {'d', "delete each GIF once its PNG is written",
     [](Options* o) { o->delete_gif = true; }},
};

void print_help(std::ostream& out) {
  out << kUsage << "       gif2png --help | --version\n"
      << "Writes FILE.png beside each FILE.gif: the GIF's first image as a "
         "palette PNG.\n";
  for (const Flag& f : kFlags)
    out << "  -" << f.letter << "  " << f.help << "\n";
  out << "  --help     print this text\n"
      << "  --version  print the version\n";
}

bool ends_with_gif(const std::string& name) {
  if (name.size() < 4) return false;
  const char* tail = name.c_str() + name.size() - 4;
  return strncasecmp(tail, ".gif", 4) == 0;
}

bool convert(const std::string& gif_path, const Options& options,
             std::string* error) {
  std::string png_path = png_path_for(gif_path);
  std::string reason;
  if (!remove_stale_temporary(png_path, &reason)) {
    *error = gif_path + ": cannot remove the stale " +
             temporary_path_for(png_path) + ": " + reason;
    return false;
  }
  std::vector<uint8_t> gif;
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

int run(const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
  Options options;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help") {
      print_help(out);
      return 0;
    }
    if (arg == "--version") {
      out << "gif2png " << TILEGRAB_VERSION << "\n";
      return 0;
    }
    // A lone "-" is a file name, as everywhere.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg[1] == '-') {
      err << "gif2png: unknown option " << arg << "\n" << kUsage;
      return 2;
    }
    for (char letter : arg.substr(1)) {
      const Flag* flag = nullptr;
      for (const Flag& f : kFlags)
        if (f.letter == letter) flag = &f;
      if (!flag) {
        err << "gif2png: unknown option -" << letter << "\n" << kUsage;
        return 2;
      }
      flag->set(&options);
    }
  }
  if (i == args.size()) {
    err << "gif2png: no GIF file named\n" << kUsage;
    return 2;
  }
  // The threads -O shares its work out to start while the first GIF is
  // read and decoded.
  if (options.effort == Effort::kBest) start_workers();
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
