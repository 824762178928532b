/*
 * Table-driven tests of FormatShortDate and TranslateLocaleDateFormat. They use two fixed dates
 * with their weekday index and English day and month names.
 */
#include "conversion/short_date.h"

#include <gtest/gtest.h>

namespace tsca {
namespace {

// Fields are year, month, day, weekday. Weekday 2 picks "Tue" because index 0 of the day names is
// Sunday.
constexpr CalendarDate kJan5th2027 = {2027, 1, 5, 2};
constexpr CalendarDate kDec25th1999 = {1999, 12, 25, 6};

// Short and long day names from Sunday, then short and long month names from January.
DateNames EnglishNames() {
  return {{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
          {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
           "Saturday"},
          {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
           "Nov", "Dec"},
          {"January", "February", "March", "April", "May", "June", "July",
           "August", "September", "October", "November", "December"}};
}

// Covers separators, either letter case, runs longer than four, quoted and unclosed literals, the
// empty pattern and copied punctuation.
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
  const DateNames names = EnglishNames();
  for (const auto& c : kCases)
    EXPECT_EQ(FormatShortDate(c.pattern, c.separator, names, c.date), c.expected)
        << c.pattern;
}

// Covers each conversion, flags, width and E/O modifiers, and the quoting of literals. A literal
// with a single quote is wrapped in double quotes. Formats with an unknown or missing conversion
// give nullopt.
TEST(ShortDateTest, TranslatesLocaleFormats) {
  const struct {
    const char* format;
    std::optional<std::string> pattern;
  } kCases[] = {
      {"%m/%d/%y", "mm/dd/yy"},
      {"%d.%m.%Y", "dd.mm.yyyy"},
      {"%Y-%m-%d", "yyyy-mm-dd"},
      {"%F", "yyyy-mm-dd"},
      {"%D", "mm/dd/yy"},
      {"%e %b %Y", "d mmm yyyy"},
      {"%A, %d %B %Y", "dddd, dd mmmm yyyy"},
      {"%a %h", "ddd mmm"},
      {"%Od.%Om", "dd.mm"},
      {"%d de %B", "dd' de 'mmmm"},
      {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88", "yyyy\xe5\xb9\xb4mm\xe6\x9c\x88"},
      {"%d'%m", "dd\"'\"mm"},
      {"100%% %d", "100% dd"},
      {"", std::nullopt},
      {"%C/%y", std::nullopt},
      {"%-d.%-m.%Y", "d.m.yyyy"},
      {"%_d/%_m", "d/m"},
      {"%0e %^a %#b", "dd ddd mmm"},
      {"%Ey %EY %-y", "yy yyyy yy"},
      {"%010d", "dd"},
      {"%EC", std::nullopt},
      {"%-", std::nullopt},
      {"%d %", std::nullopt},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(TranslateLocaleDateFormat(c.format), c.pattern) << c.format;
}

}  // namespace
}  // namespace tsca
