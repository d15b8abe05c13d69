/*
 * Checks one row with two spellings against arguments that equal a spelling and near misses in
 * case, length and blanks.
 */
#include "base/option_row.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

TEST(OptionRow, SpelledMatchesWholeSpellingsOnly) {
  // The handler can be null because nothing here applies the option.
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

}  // namespace
}  // namespace tilegrab
