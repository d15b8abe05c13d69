// The argument vectors of the two outside programs.  They are started
// directly, without a shell, so every word reaches the program as it
// stands here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tilegrab {

// What the command line adds to every download.
struct WgetSettings {
  std::string verbosity;   // "-q", or empty after "-v"
  std::string extra_args;  // the "-c" words, each followed by one blank
  // "--allow-redirects": wget follows redirects as it does by itself.
  bool follow_redirects = false;
};

// True when the downloads print nothing on the terminal: "-q" and no word
// of the user's.
bool downloads_print_nothing(const WgetSettings& wget);

// The words every download starts with: "wget", "-nd", "-t", "7", "-T",
// "60", "--start-pos=0", "--max-redirect=0" unless redirects are
// followed, the verbosity option when there is one, each word of the
// extra wget arguments, and "-O" with the output path.  The caller adds
// the address.
std::vector<std::string> wget_prefix(const WgetSettings& wget,
                                     const std::string& output_path);

// The most an image download may bring: far more than any map image, far
// less than a disk or a handheld's memory would miss.
inline constexpr long long kImageSizeLimit = 64LL << 20;

// "gif2png", "-O", "-d" and the tile's GIF in `dir` (empty: the name
// alone, for a program run in the working directory), behind "./" where
// it would begin with "-".
std::vector<std::string> conversion_command(const std::string& dir,
                                            const std::string& tile_name);

// The tile's files in a directory (the maps directory, or the run's
// working directory within it); `dir` ends with "/".
std::string gif_path(const std::string& dir, const std::string& tile_name);
std::string png_path(const std::string& dir, const std::string& tile_name);

// A tile's name for its files in the working directory, which has no
// folders: each "/" of a prefix that names a folder becomes "_".  The
// prefix is the same for every tile of a run, so the names stay apart.
std::string work_file_name(const std::string& tile_name);

// The words of a blank-separated text; runs of blanks make no empty word.
std::vector<std::string> split_words(std::string_view text);

}  // namespace tilegrab
