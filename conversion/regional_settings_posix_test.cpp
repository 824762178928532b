/*
 * Checks that each locale's D_FMT comes out as the expected short date for Tuesday 5 January 2027,
 * including glibc's flagged conversions such as %-d, %Ey and %Od. It also checks that the locale's
 * long day and month names reach the dddd and mmmm fields. A locale missing from the system fails
 * the assertion rather than being skipped.
 */
#include <gtest/gtest.h>

#include "conversion/short_date.h"

namespace tsca {
namespace {

// Year, month, day and weekday, with 2 for Tuesday counted from Sunday as 0.
constexpr CalendarDate kJan5th2027{2027, 1, 5, 2};

TEST(RegionalSettingsTest, FollowsTheLocale) {
  const struct {
    const char* locale;
    const char* expected;
  } kCases[] = {
      {"C", "01/05/27"},
      {"POSIX", "01/05/27"},
      {"en_US.UTF-8", "01/05/2027"},
      {"de_DE.UTF-8", "05.01.2027"},
      {"en_GB.UTF-8", "05/01/27"},
      // glibc's flag forms: %-d.%-m.%Y, %-d.%-m.%y, %y/%-m/%-d, %d/%m/%Ey, %Od-%Om-%Oy.
      {"cs_CZ.UTF-8", "5.1.2027"},
      {"sq_AL.UTF-8", "5.1.27"},
      {"ne_NP", "27/1/5"},
      {"lo_LA.UTF-8", "05/01/27"},
      {"or_IN", "05-01-27"},
  };
  for (const auto& c : kCases) {
    std::optional<RegionalSettings> settings = RegionalSettingsOf(c.locale);
    ASSERT_TRUE(settings) << c.locale << " is not installed";
    EXPECT_EQ(FormatShortDate(settings->pattern, settings->separator,
                              settings->names, kJan5th2027),
              c.expected)
        << c.locale;
  }
}

TEST(RegionalSettingsTest, LocaleNamesReachTheLongForms) {
  std::optional<RegionalSettings> german = RegionalSettingsOf("de_DE.UTF-8");
  ASSERT_TRUE(german);
  EXPECT_EQ(FormatShortDate("dddd, d. mmmm yyyy", "/", german->names, kJan5th2027),
            "Dienstag, 5. Januar 2027");
}

}  // namespace
}  // namespace tsca
