#include "tools/gif2png/gif_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace tilegrab {
namespace {

constexpr char kFileEndsEarly[] =
    "truncated GIF: the file ends early; download it again";
constexpr char kDataEndsEarly[] =
    "truncated GIF: the image data ends early; download it again";

bool fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// The file, read front to back.  The bytes are all in memory, so a read
// that finds too few can only mean that the file ends early; that is
// remembered, since once the first image is whole it does no harm.
class Input {
 public:
  explicit Input(std::span<const uint8_t> data) : data_(data) {}

  bool ran_out() const { return ran_out_; }

  // The next `count` bytes, or nullptr when the file holds fewer.
  const uint8_t* take(size_t count) {
    if (data_.size() - position_ < count) {
      position_ = data_.size();
      ran_out_ = true;
      return nullptr;
    }
    const uint8_t* bytes = data_.data() + position_;
    position_ += count;
    return bytes;
  }
  bool byte(int& value) {
    const uint8_t* b = take(1);
    if (b) value = b[0];
    return b != nullptr;
  }
  // GIF's numbers are 16 bits, least significant byte first.
  bool word(int& value) {
    const uint8_t* b = take(2);
    if (b) value = b[0] | b[1] << 8;
    return b != nullptr;
  }

 private:
  std::span<const uint8_t> data_;
  size_t position_ = 0;
  bool ran_out_ = false;
};

// Passes over a run of data sub-blocks up to the empty one that ends it.
bool skip_sub_blocks(Input& in) {
  for (;;) {
    int length = 0;
    if (!in.byte(length)) return false;
    if (length == 0) return true;
    if (!in.take(static_cast<size_t>(length))) return false;
  }
}

// A colour table of 2 to 256 entries, its size given by the low three
// bits of the flags that announce it.
bool read_colour_table(Input& in, int flags, std::vector<Rgb>& palette) {
  const size_t entries = size_t{2} << (flags & 7);
  const uint8_t* bytes = in.take(3 * entries);
  if (!bytes) return false;
  palette.resize(entries);
  for (size_t i = 0; i < entries; ++i)
    palette[i] = Rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  return true;
}

// The logical screen descriptor, and the global colour table if any.
struct Screen {
  int width = 0;
  int height = 0;
  int background = 0;
  std::vector<Rgb> palette;  // empty when the file has no global table
};

bool read_screen(Input& in, Screen& screen) {
  int flags = 0;
  if (!in.take(6) || !in.word(screen.width) || !in.word(screen.height) ||
      !in.byte(flags) || !in.byte(screen.background) || !in.take(1))
    return false;
  return !(flags & 0x80) || read_colour_table(in, flags, screen.palette);
}

// Reads one extension.  A graphic control extension sets the transparent
// index of the image that follows it; a plain text extension consumes it.
bool read_extension(Input& in, int& transparent) {
  int label = 0;
  if (!in.byte(label)) return false;
  int length = 0;
  if (!in.byte(length)) return false;
  const uint8_t* block = in.take(static_cast<size_t>(length));
  if (!block) return false;
  if (label == 0xf9) {
    // A control block of another length is ignored, as viewers do.
    if (length == 4) transparent = (block[0] & 1) ? block[3] : -1;
  } else if (label == 0x01) {
    transparent = -1;
  }
  return length == 0 || skip_sub_blocks(in);
}

// ---- LZW ------------------------------------------------------------------
//
// Each code of the image data stands for a string of pixels: a literal
// for one pixel, or an earlier code's string plus one pixel.  Every such
// string has already been written out whole once, where it was first
// made, so the table keeps only where that is and how long; decoding a
// code copies those pixels from earlier in the output.  The literals
// have their one pixel in a small table of their own behind the output,
// so that every code is decoded alike.

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kMaxCodes = 1u << kMaxCodeBits;
// The longest string a code can stand for is shorter than the table, and
// copies run over the end of a string by up to 15 bytes: an output
// buffer holds this much beyond its pixels, and then the literals.
constexpr size_t kOverrun = kMaxCodes + 16;
constexpr size_t kLiterals = 256 + 16;
constexpr size_t kOutputSlack = kOverrun + kLiterals;

// The image data's sub-blocks, gathered a piece at a time into one
// buffer, so that codes are read 64 bits at once and data far beyond
// what the image needs is never copied.
class CodeBytes {
 public:
  explicit CodeBytes(Input& in) : in_(&in), buffer_(kGather + 255 + 8 + kPad) {
    gather(0);
  }

  const uint8_t* data() const { return buffer_.data(); }
  size_t size() const { return size_; }
  // Whether the last sub-block has been gathered, or the file ended
  // before it; until then gather() brings more.
  bool done() const { return done_; }
  // Whether the data ended at its terminating block rather than with the
  // file.
  bool ended() const { return ended_; }

  // Keeps the bytes from `from` on, moved to the front, and gathers more.
  void gather(size_t from) {
    std::memmove(buffer_.data(), buffer_.data() + from, size_ - from);
    size_ -= from;
    while (size_ < kGather && !done_) {
      int length = 0;
      const uint8_t* block = nullptr;
      if (!in_->byte(length) ||
          (length > 0 && !(block = in_->take(static_cast<size_t>(length))))) {
        done_ = true;
      } else if (length == 0) {
        done_ = ended_ = true;
      } else {
        std::memcpy(buffer_.data() + size_, block, static_cast<size_t>(length));
        size_ += static_cast<size_t>(length);
      }
    }
    // Reads past the end see zero bits; the decoder counts them out.
    std::memset(buffer_.data() + size_, 0, kPad);
  }

 private:
  static constexpr size_t kGather = size_t{1} << 16;
  static constexpr size_t kPad = 16;

  Input* in_;
  std::vector<uint8_t> buffer_;
  size_t size_ = 0;
  bool done_ = false;
  bool ended_ = false;
};

uint64_t load_little_endian(const uint8_t* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big)
    v = __builtin_bswap64(v);
  return v;
}

// Copies `length` pixels from `from` to `to`, front to back, and up to 15
// bytes more.  `from` lies at least `length` bytes before `to`, or one
// byte less for the code being defined by itself, whose last pixel is
// its first (written by the time it is read); or it is a literal's pixel.
inline void copy_string(uint8_t* to, const uint8_t* from, size_t length) {
  // A literal's pixel lies beyond the output: its distance wraps around
  // to a huge one.
  const auto distance = static_cast<size_t>(to - from);
  if (distance >= 16) {
    std::memcpy(to, from, 16);
    for (size_t i = 16; i < length; i += 16) std::memcpy(to + i, from + i, 16);
  } else if (distance >= 8) {
    for (size_t i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
  } else {
    for (size_t i = 0; i < length; ++i) to[i] = from[i];
  }
}

// Where a code's string was written when the code was defined, counted
// from the start of the output, and its length; 0 for the clear and end
// codes.
struct Entry {
  uint32_t offset;
  uint32_t length;
};

// Decodes the image data that follows the LZW code size byte into the
// `count` pixels at `out` (which has kOutputSlack bytes beyond them), in
// file order, and passes over the rest of the data up to its terminating
// block.  Decoding stops at the last pixel, so extra data cannot make it
// expand further.  `highest` receives the highest pixel value written.
bool decode_lzw(Input& in, int code_size, uint8_t* out, size_t count,
                int& highest, std::string& error) {
  const uint32_t clear = 1u << code_size;
  const uint32_t end = clear + 1;
  const uint32_t first_free = clear + 2;
  // One entry more than codes: the full table's next entry is written
  // and never used.
  std::vector<Entry> table(kMaxCodes + 1, Entry{0, 0});
  uint8_t* literals = out + count + kOverrun;
  for (uint32_t c = 0; c < 256; ++c) literals[c] = static_cast<uint8_t>(c);
  std::memset(literals + 256, 0, kLiterals - 256);
  for (uint32_t c = 0; c < clear; ++c)
    table[c] = {static_cast<uint32_t>(count + kOverrun + c), 1};

  // The decoder's state lives in locals: stores through `out` could
  // change anything else as far as the compiler knows.
  Entry* const t = table.data();
  int width = code_size + 1;
  uint32_t mask = (1u << width) - 1;
  uint32_t next = first_free;
  size_t previous_offset = 0;
  size_t previous_length = 0;
  uint32_t highest_literal = 0;

  CodeBytes source(in);
  const uint8_t* bytes = source.data();
  size_t size = source.size();
  bool done = source.done();
  uint64_t bits = 0;
  int filled = 0;
  size_t at = 0;
  size_t pos = 0;
  // The codes are read from `bits`, lowest bits first; `filled` of them
  // are counted, and `at` is the first byte of the data not yet counted
  // in.  The bits above `filled` are not necessarily zero: they hold the
  // start of byte `at` onwards (see the refill below).
  while (pos < count) {
    // One refill gives at least 56 bits, so that it is needed only every
    // few codes: a code is at most kMaxCodeBits wide.
    if (filled < kMaxCodeBits) {
      // Fewer than 8 bytes ahead: move them to the front of the buffer
      // and gather the next sub-blocks behind them.
      if (at + 8 > size && !done) {
        source.gather(at);
        at = 0;
        size = source.size();
        done = source.done();
      }
      if (at + 8 <= size) {
        // Refill without a loop or a branch: load the next 8 bytes at
        // once, above the bits held, and count in only the whole bytes
        // that fit, (63 - filled) / 8 of them.  That leaves between 56
        // and 63 bits counted, which is filled + 8 * bytes = (filled % 8)
        // + 56 = filled | 56 (as filled is below kMaxCodeBits).  The
        // bytes not counted in were partly loaded too, and the next
        // refill loads them again at the very same bit positions: ORing
        // the same bits twice changes nothing, so `bits` never needs
        // clearing above `filled`, and the bits shifted out of the top
        // of the load belong to those bytes as well.
        bits |= load_little_endian(bytes + at) << filled;
        at += static_cast<size_t>((63 - filled) >> 3);
        filled |= 56;
      } else {
        // The last few bytes of the data: only their own bits count.  The
        // buffer's zero padding behind them makes the 8-byte load safe,
        // and `real` keeps its zero bits from being counted as codes.
        if (at < size) {
          const int real = filled + static_cast<int>(size - at) * 8;
          bits |= load_little_endian(bytes + at) << filled;
          at += static_cast<size_t>((63 - filled) >> 3);
          filled = std::min(filled | 56, real);
        }
        if (filled < width)
          return fail(error, source.ended() ? kDataEndsEarly : kFileEndsEarly);
      }
    }
    const auto code = static_cast<uint32_t>(bits & mask);
    bits >>= width;
    filled -= width;
    // Every code but the first after a clear defines the next entry: the
    // previous string and the first pixel of this code's, which will be
    // written right behind it.  This code may be that entry itself.
    t[next] = {static_cast<uint32_t>(previous_offset),
               static_cast<uint32_t>(previous_length + 1)};
    next += (previous_length != 0) & (next < kMaxCodes);
    const Entry e = t[code];
    if (code >= next || e.length == 0) {
      if (code == clear) {
        width = code_size + 1;
        mask = (1u << width) - 1;
        next = first_free;
        previous_length = 0;
        continue;
      }
      if (code == end) return fail(error, kDataEndsEarly);
      return fail(error,
                  "damaged GIF (its image data uses an LZW code not yet "
                  "defined); download it again");
    }
    copy_string(out + pos, out + e.offset, e.length);
    highest_literal = std::max(highest_literal, code < clear ? code : 0);
    previous_offset = pos;
    previous_length = e.length;
    pos += e.length;
    // The codes grow a bit wider once the table outgrows them; a full
    // table stays as it is until the next clear code.
    if (next > mask && width < kMaxCodeBits) {
      ++width;
      mask = (1u << width) - 1;
    }
  }
  highest = static_cast<int>(highest_literal);
  if (source.done()) return source.ended() || fail(error, kFileEndsEarly);
  return skip_sub_blocks(in) || fail(error, kFileEndsEarly);
}

// ---- Images -----------------------------------------------------------------

struct Frame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<Rgb> local_palette;
  int code_size = 0;
  int transparent = -1;
};

bool read_descriptor(Input& in, Frame& frame, std::string& error) {
  int flags = 0;
  if (!in.word(frame.left) || !in.word(frame.top) || !in.word(frame.width) ||
      !in.word(frame.height) || !in.byte(flags) ||
      ((flags & 0x80) && !read_colour_table(in, flags, frame.local_palette)) ||
      !in.byte(frame.code_size))
    return fail(error, kFileEndsEarly);
  frame.interlaced = (flags & 0x40) != 0;
  // A pixel has at most 8 bits.  Sizes 0 and 1, below what the format
  // asks for, decode all the same: the codes' widths follow from them.
  if (frame.code_size <= 8) return true;
  return fail(error, "damaged GIF (its LZW code size is " +
                         std::to_string(frame.code_size) +
                         ", more than the 8 bits a pixel has); download it "
                         "again");
}

// The index for screen pixels the image does not cover.
uint8_t fill_index(const Screen& screen, const Frame& frame,
                   std::vector<Rgb>& palette) {
  if (frame.transparent >= 0) return static_cast<uint8_t>(frame.transparent);
  if (static_cast<size_t>(screen.background) >= screen.palette.size()) return 0;
  const auto background = static_cast<uint8_t>(screen.background);
  if (frame.local_palette.empty()) return background;
  // The background index names a colour of the global table; find that
  // colour in the image's own table, or add it when there is room.
  const Rgb colour = screen.palette[background];
  auto found = std::find(palette.begin(), palette.end(), colour);
  if (found != palette.end())
    return static_cast<uint8_t>(found - palette.begin());
  if (palette.size() >= 256) return 0;
  palette.push_back(colour);
  return static_cast<uint8_t>(palette.size() - 1);
}

std::string size_text(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Whether a picture is beyond the limits; if so, says so in `error`.
bool too_large(int64_t width, int64_t height, std::string& error) {
  if (width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels)
    return false;
  error = "image too large (" + size_text(width, height) +
          " pixels); at most " + std::to_string(kMaxSide) +
          " pixels a side and " + std::to_string(kMaxPixels) +
          " in all are converted";
  return true;
}

// The row of the screen that the image's `row`-th row in file order
// lands on.  Interlaced images store their rows in four passes: every 8th
// row from row 0, every 8th from row 4, every 4th from row 2, every 2nd
// from row 1.
int screen_row(const Frame& frame, int row) {
  if (!frame.interlaced) return frame.top + row;
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows =
        (frame.height - kStart[pass] + kStep[pass] - 1) / kStep[pass];
    if (row < rows) return frame.top + kStart[pass] + row * kStep[pass];
    row -= std::max(rows, 0);
  }
  return frame.top;  // not reached: the passes hold every row
}

// Decodes the first image onto its screen.  An image that covers the
// screen row for row is decoded straight into it; any other is decoded
// whole and its rows then placed.
bool decode_frame(Input& in, const Screen& screen, Frame& frame,
                  IndexedImage& image, std::string& error) {
  image.width = screen.width;
  image.height = screen.height;
  image.palette =
      frame.local_palette.empty() ? screen.palette : frame.local_palette;
  if (image.palette.empty()) return fail(error, "the GIF has no colour table");
  image.transparent = frame.transparent;
  const bool covered = frame.left == 0 && frame.top == 0 &&
                       frame.width == image.width &&
                       frame.height == image.height;
  const uint8_t fill = covered ? 0 : fill_index(screen, frame, image.palette);
  const size_t screen_pixels =
      static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  const auto frame_width = static_cast<size_t>(frame.width);
  const size_t frame_pixels = frame_width * static_cast<size_t>(frame.height);
  int highest = 0;
  if (covered && !frame.interlaced) {
    image.pixels.assign(screen_pixels + kOutputSlack, 0);
    if (!decode_lzw(in, frame.code_size, image.pixels.data(), frame_pixels,
                    highest, error))
      return false;
    image.pixels.resize(screen_pixels);
  } else {
    std::vector<uint8_t> decoded(frame_pixels + kOutputSlack);
    if (!decode_lzw(in, frame.code_size, decoded.data(), frame_pixels, highest,
                    error))
      return false;
    image.pixels.assign(screen_pixels, fill);
    if (!covered) highest = std::max<int>(highest, fill);
    for (int row = 0; row < frame.height; ++row)
      std::memcpy(image.pixels.data() +
                      static_cast<size_t>(screen_row(frame, row)) *
                          static_cast<size_t>(image.width) +
                      static_cast<size_t>(frame.left),
                  decoded.data() + static_cast<size_t>(row) * frame_width,
                  frame_width);
  }
  // A GIF may use indices beyond its colour table; a PNG may not.
  highest = std::max(highest, image.transparent);
  if (static_cast<size_t>(highest) >= image.palette.size())
    image.palette.resize(static_cast<size_t>(highest) + 1);
  return true;
}

// Reads an image: decodes it onto the screen when it is the first one,
// passes over it otherwise.  `decoded` tells which.
bool read_image(Input& in, const Screen& screen, int transparent, bool first,
                IndexedImage& image, bool& decoded, std::string& error) {
  decoded = false;
  Frame frame;
  if (!read_descriptor(in, frame, error)) return false;
  if (!first || frame.width == 0 || frame.height == 0)
    return skip_sub_blocks(in) || fail(error, kFileEndsEarly);
  if (too_large(frame.width, frame.height, error)) return false;
  if (int64_t{frame.left} + frame.width > screen.width ||
      int64_t{frame.top} + frame.height > screen.height)
    return fail(error, "damaged GIF: its image (" +
                           size_text(frame.width, frame.height) + " at " +
                           std::to_string(frame.left) + ", " +
                           std::to_string(frame.top) + ") lies outside its " +
                           size_text(screen.width, screen.height) +
                           " screen; download it again");
  frame.transparent = transparent;
  decoded = true;
  return decode_frame(in, screen, frame, image, error);
}

bool decode(std::span<const uint8_t> data, IndexedImage& image,
            std::string& error) {
  if (data.size() < 3 || std::memcmp(data.data(), "GIF", 3) != 0)
    return fail(error, "not a GIF file");
  Input in(data);
  Screen screen;
  if (!read_screen(in, screen)) return fail(error, kFileEndsEarly);
  if (too_large(screen.width, screen.height, error)) return false;

  image = IndexedImage{};
  bool have_image = false;
  int transparent = -1;
  for (;;) {
    int type = 0;
    if (!in.byte(type)) {
      // Once the first image is whole, a file that ends before its
      // trailer has lost nothing that is shown.
      if (have_image) break;
      return fail(error, kFileEndsEarly);
    }
    if (type == ';') break;
    bool read = true;
    if (type == '!') {
      read = read_extension(in, transparent);
      if (!read) error.assign(kFileEndsEarly);
    } else if (type == ',') {
      bool decoded = false;
      read = read_image(in, screen, transparent, !have_image, image, decoded,
                        error);
      have_image = have_image || (read && decoded);
      transparent = -1;
    } else {
      // The words giflib used for this, kept for whoever matches them.
      return fail(error,
                  "damaged GIF (Wrong record type detected); download it "
                  "again");
    }
    if (!read) {
      if (have_image && in.ran_out()) break;
      return false;
    }
  }
  if (!have_image) return fail(error, "the GIF holds no image");
  return true;
}

}  // namespace

bool decode_gif(std::span<const uint8_t> data, IndexedImage& image,
                std::string& error) {
  try {
    return decode(data, image, error);
  } catch (const std::bad_alloc&) {
    return fail(error, "out of memory while decoding the GIF");
  }
}

}  // namespace tilegrab
