#include "fetch/commands.h"

#include "core/option_values.h"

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

std::vector<std::string> wget_prefix(const RunSettings& settings,
                                     const std::string& output_path) {
  std::vector<std::string> argv = {"wget", "-nd", "-t", "7"};
  // "-v" empties talkwget; an empty word would reach wget as an address.
  if (!settings.talkwget.empty()) argv.push_back(settings.talkwget);
  for (std::string& word : split_words(settings.AddiCommand))
    argv.push_back(std::move(word));
  argv.push_back("-O");
  argv.push_back(output_path);
  return argv;
}

std::vector<std::string> conversion_command(const RunSettings& settings,
                                            const std::string& tile_name) {
  return {"gif2png", "-O", "-d", gif_path(settings, tile_name)};
}

std::string gif_path(const RunSettings& settings,
                     const std::string& tile_name) {
  return settings._CONFIG_DIR + tile_name + ".gif";
}

std::string png_path(const RunSettings& settings,
                     const std::string& tile_name) {
  return settings._CONFIG_DIR + tile_name + ".png";
}

}  // namespace tilegrab
