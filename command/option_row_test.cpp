/*
 * Checks how a row's spellings are matched, listed and held to having a help line, on small rows
 * whose handler is null because no option is applied here.
 */
#include "command/option_row.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

TEST(OptionRow, SpelledMatchesWholeSpellingsOnly) {
  const OptionRow row{"-sla --start-lat", OptionRow::kValue, nullptr};
  const struct {
    const char* arg;
    bool spelled;
  } cases[] = {
      {"-sla", true}, {"--start-lat", true}, {"-SLA", false},
      {"-sl", false}, {"-sla ", false},      {"--start", false},
      {"", false},    {" ", false},          {"-sla --start-lat", false},
      {"-la", false},
  };
  for (const auto& c : cases) EXPECT_EQ(row.spelled(c.arg), c.spelled) << c.arg;
}

TEST(OptionRow, LongSpellingsAreThoseOfTwoDashes) {
  const struct {
    const char* spellings;
    const char* joined;
  } cases[] = {
      {"-sla -slat --start-lat -start-lat", "--start-lat"},
      {"--a -b --c", "--a, --c"},
      {"--list", "--list"},
      {"-h", ""},
      {"-start-lat -x", ""},
  };
  for (const auto& c : cases) {
    const OptionRow row{c.spellings, OptionRow::kNoValue, nullptr};
    EXPECT_EQ(row.long_spellings(), c.joined) << c.spellings;
    // The two methods find long spellings by separate code, so an empty list has to go with a
    // false answer here.
    EXPECT_EQ(row.has_long_spelling(), *c.joined != '\0') << c.spellings;
  }
}

TEST(OptionRow, ALongOptionWithoutItsHelpLineIsCaught) {
  constexpr OptionRow kTold[] = {
      {"-x", OptionRow::kNoValue, nullptr},
      {"-y --why", OptionRow::kValue, nullptr, "N", "does y"},
  };
  constexpr OptionRow kUntold[] = {
      {"-x", OptionRow::kNoValue, nullptr},
      {"-y --why", OptionRow::kValue, nullptr},
  };
  constexpr OptionRow kTwoLines[] = {
      {"--why", OptionRow::kNoValue, nullptr, "", "does\ny"},
  };
  static_assert(long_options_told(kTold));
  // Only the second row of kUntold fails it, since "-x" has no long spelling. The failing tables
  // are asked at run time because a false static_assert would not compile.
  EXPECT_FALSE(long_options_told(kUntold));
  EXPECT_FALSE(long_options_told(kTwoLines));
}

}  // namespace
}  // namespace tilegrab
