#include <gtest/gtest.h>

#include "conversion/text/regional_settings.h"

namespace tsca {
namespace {

constexpr CalendarDate kJan5th2027{2027, 1, 5, 2};

// What Wine's GetDateFormatEx shows for each locale's short date, in the
// ANSI code page 1252 that the test's environment pins (LC_ALL=en_US.UTF-8):
// Wine's own locale tables and calendars, which are Gregorian even where
// Windows' are not (th-TH, ar-SA, fa-IR); characters that page lacks come
// out as "?". Real Windows differs for some of these; the rule it follows,
// Windows' own writer for the user's locale, is the same.
TEST(RegionalSettingsTest, DateIsWhatWindowsShows) {
  const struct {
    const char* locale;
    const char* expected;
  } kCases[] = {
      {"en-US", "1/5/2027"},
      {"de-DE", "5.1.2027"},
      {"en-GB", "05/01/2027"},
      {"ru-RU", "05.01.2027"},
      {"ja-JP", "2027/1/5"},
      {"th-TH", "5/1/2027"},
      // Right-to-left marks after the day and the month.
      {"ar-SA", "5?/1?/2027"},
      {"fa-IR", "2027/1/5"},
  };
  for (const auto& c : kCases) {
    std::optional<RegionalSettings> settings = RegionalSettingsOf(c.locale);
    ASSERT_TRUE(settings) << c.locale;
    EXPECT_EQ(RegionalShortDate(*settings, kJan5th2027), c.expected) << c.locale;
  }
  EXPECT_FALSE(RegionalSettingsOf("xx-NOWHERE"));
}

}  // namespace
}  // namespace tsca
