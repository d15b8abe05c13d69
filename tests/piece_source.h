// For the readers' tests: a file's bytes read through a ReadPiece in
// pieces of at most `most` bytes, failing at the first read once
// `fail_at` bytes were handed out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "base/read_piece.h"

namespace tilegrab::testing {

struct PieceSource {
  std::string bytes;
  std::size_t most = std::size_t{1} << 20;
  std::size_t fail_at = std::string::npos;
  std::size_t read = 0;  // bytes handed out so far

  ReadPiece reader() {
    return [this](char* buffer, std::size_t size) -> std::ptrdiff_t {
      if (read >= fail_at) return -1;
      std::size_t n = std::min({size, most, bytes.size() - read});
      bytes.copy(buffer, n, read);
      read += n;
      return static_cast<std::ptrdiff_t>(n);
    };
  }

  // What a reader should have read: to the end, a byte past `max_bytes`,
  // or up to the read that failed.
  std::size_t expected_read(std::size_t max_bytes) const {
    std::size_t end = std::min(bytes.size(), max_bytes + 1);
    if (fail_at >= end) return end;
    // Asked for more than `most` each time, it hands out whole pieces.
    return std::min(end, (fail_at + most - 1) / most * most);
  }
};

}  // namespace tilegrab::testing
