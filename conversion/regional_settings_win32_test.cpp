#include <gtest/gtest.h>

#include "conversion/regional_settings.h"

namespace tsca {
namespace {

constexpr CalendarDate kJan5th2027{2027, 1, 5, 2};

TEST(RegionalSettingsTest, FollowsTheLocale) {
  // The patterns of the locale tables this suite runs on (Wine's); Windows'
  // own tables may differ for a locale, never in how a pattern is read.
  const struct {
    const char* locale;
    const char* expected;
  } kCases[] = {
      {"en-US", "1/5/2027"},
      {"de-DE", "5.1.2027"},
      {"en-GB", "05/01/2027"},
  };
  for (const auto& c : kCases) {
    std::optional<RegionalSettings> settings = RegionalSettingsOf(c.locale);
    ASSERT_TRUE(settings) << c.locale;
    EXPECT_EQ(FormatShortDate(settings->pattern, settings->separator, settings->names,
                              kJan5th2027),
              c.expected)
        << c.locale << " " << settings->pattern;
  }
  EXPECT_FALSE(RegionalSettingsOf("xx-NOWHERE"));
}

TEST(RegionalSettingsTest, NamesStartOnSunday) {
  std::optional<RegionalSettings> english = RegionalSettingsOf("en-US");
  ASSERT_TRUE(english);
  EXPECT_EQ(FormatShortDate("dddd d mmmm yyyy", "/", english->names, kJan5th2027),
            "Tuesday 5 January 2027");
  EXPECT_EQ(english->names.short_days[0], "Sun");
}

}  // namespace
}  // namespace tsca
