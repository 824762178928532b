/*
 * Checks the pattern language of FormatShortDate against a table of patterns, separators and
 * dates, using English names. It also checks that RegionalShortDate falls back to "m/d/yy" both
 * when no writer is set and when the writer gives no value.
 */
#include "conversion/text/short_date.h"

#include <gtest/gtest.h>

#include "conversion/text/regional_settings.h"

namespace tsca {
namespace {

// Weekday 2 is Tuesday, counting Sunday as 0; the "ddd dddd" and "ddddd" cases depend on it.
constexpr CalendarDate kJan5th2027 = {2027, 1, 5, 2};
// Weekday 6 is Saturday; month 12 picks the last names, "Dec" and "December".
constexpr CalendarDate kDec25th1999 = {1999, 12, 25, 6};

DateNames EnglishNames() {
  return {{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
          {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
          {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
          {"January", "February", "March", "April", "May", "June", "July", "August", "September",
           "October", "November", "December"}};
}

TEST(ShortDateTest, PatternItems) {
  const struct {
    const char* pattern;
    const char* separator;
    CalendarDate date;
    const char* expected;
  } kCases[] = {
      {"m/d/yy", "/", kJan5th2027, "1/5/27"},
      {"m/d/yy", "-", kJan5th2027, "1-5-27"},
      {"mm/dd/yyyy", "/", kJan5th2027, "01/05/2027"},
      {"MM/DD/YYYY", "/", kJan5th2027, "01/05/2027"},
      {"d.m.y", "/", kJan5th2027, "5.1.27"},
      {"yyy", "/", kJan5th2027, "2027"},
      {"yyyyy", "/", kJan5th2027, "2027"},
      {"ddd dddd", "/", kJan5th2027, "Tue Tuesday"},
      {"mmm mmmm", "/", kDec25th1999, "Dec December"},
      {"ddddd mmmmm", "/", kJan5th2027, "Tuesday January"},
      {"dd/mm/yy", ".", kDec25th1999, "25.12.99"},
      {"'day' d \"of\" m", "/", kJan5th2027, "day 5 of 1"},
      {"d 'unclosed m", "/", kJan5th2027, "5 unclosed m"},
      {"yyyy-mm-dd", "/", kJan5th2027, "2027-01-05"},
      {"", "/", kJan5th2027, ""},
      {"d?x", "/", kJan5th2027, "5?x"},
  };
  // The names are built once and shared by every case; cases without name items never read them.
  const DateNames names = EnglishNames();
  // Each failed expectation names its pattern, so the failing row of the table can be found.
  for (const auto& c : kCases)
    EXPECT_EQ(FormatShortDate(c.pattern, c.separator, names, c.date), c.expected) << c.pattern;
}

TEST(ShortDateTest, FallbackStandsInWhereThePlatformWritesNone) {
  // A default RegionalSettings has no writer, so the fallback writes month 1, day 5 and year 2027
  // as "1/5/27".
  EXPECT_EQ(RegionalShortDate(RegionalSettings{}, kJan5th2027), "1/5/27");
  // A writer that gives no value must act like no writer: month 12, day 25 and 1999 become
  // "12/25/99".
  const RegionalSettings refusing{[](const CalendarDate&) { return std::optional<std::string>(); }};
  EXPECT_EQ(RegionalShortDate(refusing, kDec25th1999), "12/25/99");
}

}  // namespace
}  // namespace tsca
