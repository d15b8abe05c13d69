/*
 * Checks excerpts on both sides of the 40-byte cut, and sizes on both sides of a whole MiB.
 */
#include "base/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tilegrab {
namespace {

TEST(MessageExcerpt, KeepsOneLineAndWholeCharacters) {
  // Exactly the limit, so it comes back whole and without dots; one byte more brings them.
  const std::string forty(40, 'a');
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"47.5x", "47.5x"},
      {"a\nb\tc\x7f", "a?b?c?"},
      {forty, forty},
      {forty + "b", forty + "..."},
      // A two-byte character across the cut is left out whole.
      {std::string(39, 'a') + "\xc3\xa9" + "z", std::string(39, 'a') + "..."},
      {std::string(38, 'a') + "\xc3\xa9" + "z",
       std::string(38, 'a') + "\xc3\xa9" + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(message_excerpt(c.text), c.shown);
}

TEST(ByteCountText, MiBOnlyWhenWhole) {
  EXPECT_EQ(byte_count_text(std::size_t{64} << 20), "64 MiB");
  EXPECT_EQ(byte_count_text((std::size_t{1} << 20) + 1), "1048577 bytes");
  EXPECT_EQ(byte_count_text(1000), "1000 bytes");
  // Zero is divisible by a MiB too; the lower bound in byte_count_text keeps it in bytes.
  EXPECT_EQ(byte_count_text(0), "0 bytes");
}

}  // namespace
}  // namespace tilegrab
