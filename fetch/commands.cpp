#include "fetch/commands.h"

#include "base/option_values.h"

namespace tilegrab {

std::vector<std::string> split_words(std::string_view text) {
  // Word after word, as each "-c" value was read.
  std::vector<std::string> words;
  std::string word;
  while (std::size_t used = scan_word(text, word)) {
    words.push_back(word);
    text.remove_prefix(used);
  }
  return words;
}

bool downloads_print_nothing(const WgetSettings& wget) {
  return wget.verbosity == "-q" && wget.extra_args.empty();
}

std::vector<std::string> wget_prefix(const WgetSettings& wget,
                                     const std::string& output_path) {
  // A read timeout of a minute: wget's own (a quarter of an hour, per try)
  // lets a server that accepts and never answers hold one tile for hours.
  // The user's words come later, so that a "-T" of theirs wins.
  //
  // "--start-pos=0": a try after a broken one asks for the whole file
  // again, never for the rest of it by a range; the rest could belong to
  // another image that the service made meanwhile, and the two joined
  // would look like one.  (wget then writes the whole file after the
  // broken start, which the check of the GIF sees: a whole GIF that
  // begins after the file's first byte.)
  std::vector<std::string> argv = {"wget", "-nd", "-t",           "7",
                                   "-T",   "60",  "--start-pos=0"};
  // A map image is only ever the answer of the host the user named:
  // wget, which follows a redirect to any host by itself, follows none
  // and ends with its status 8 on one.  (A redirect within the host
  // would need its Location read; with --allow-redirects wget follows
  // every redirect, as it does by itself.)
  if (!wget.follow_redirects) argv.push_back("--max-redirect=0");
  // "-v" empties the verbosity; an empty word would reach wget as an
  // address.
  if (!wget.verbosity.empty()) argv.push_back(wget.verbosity);
  for (std::string& word : split_words(wget.extra_args))
    argv.push_back(std::move(word));
  argv.push_back("-O");
  argv.push_back(output_path);
  return argv;
}

std::vector<std::string> conversion_command(const std::string& maps_dir,
                                            const std::string& tile_name) {
  // The path is gif2png's last word: one that begins with "-" (-md -maps)
  // would be read as its options.  "./" in front names the same file.
  std::string gif = gif_path(maps_dir, tile_name);
  if (gif.starts_with('-')) gif.insert(0, "./");
  return {"gif2png", "-O", "-d", std::move(gif)};
}

std::string work_file_name(const std::string& tile_name) {
  std::string name = tile_name;
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

std::string gif_path(const std::string& maps_dir,
                     const std::string& tile_name) {
  return maps_dir + tile_name + ".gif";
}

std::string png_path(const std::string& maps_dir,
                     const std::string& tile_name) {
  return maps_dir + tile_name + ".png";
}

}  // namespace tilegrab
