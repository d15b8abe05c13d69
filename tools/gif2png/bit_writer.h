// Writing a deflate stream's bits, from the least significant end of
// each byte, as the format packs them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tilegrab {

// Appends bits to a byte vector, 32 at a time.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(&out) {}
  void put(uint32_t bits, int count) {
    buffer_ |= static_cast<uint64_t>(bits) << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      uint8_t bytes[4] = {static_cast<uint8_t>(buffer_),
                          static_cast<uint8_t>(buffer_ >> 8),
                          static_cast<uint8_t>(buffer_ >> 16),
                          static_cast<uint8_t>(buffer_ >> 24)};
      out_->insert(out_->end(), bytes, bytes + 4);
      buffer_ >>= 32;
      filled_ -= 32;
    }
  }
  // Pads to a whole byte and writes out what is held.
  void flush() {
    while (filled_ > 0) {
      out_->push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ = std::max(0, filled_ - 8);
    }
    buffer_ = 0;
  }
  size_t bits_written() const { return out_->size() * 8 + filled_; }
  // Puts the first `count` bits of `bytes`, as another writer wrote them.
  void append(std::span<const uint8_t> bytes, size_t count) {
    size_t i = 0;
    for (; count >= 32; count -= 32, i += 4)
      put(uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 |
              uint32_t{bytes[i + 2]} << 16 | uint32_t{bytes[i + 3]} << 24,
          32);
    for (; count >= 8; count -= 8) put(bytes[i++], 8);
    if (count > 0) put(bytes[i] & ((1u << count) - 1), static_cast<int>(count));
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t buffer_ = 0;
  int filled_ = 0;
};

}  // namespace tilegrab
