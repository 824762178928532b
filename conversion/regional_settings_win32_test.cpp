#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

// What Windows itself shows as `locale`'s short date, in the ANSI code page.
std::string WindowsOwn(const wchar_t* locale, const CalendarDate& date) {
  SYSTEMTIME when{};
  when.wYear = static_cast<WORD>(date.year);
  when.wMonth = static_cast<WORD>(date.month);
  when.wDay = static_cast<WORD>(date.day);
  wchar_t wide[256];
  EXPECT_GT(GetDateFormatEx(locale, DATE_SHORTDATE, &when, nullptr, wide, 256, nullptr), 0);
  char narrow[512];
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr,
                                       nullptr);
  return std::string(narrow, size > 0 ? size - 1 : 0);
}

TEST(RegionalSettingsTest, DateIsWhatWindowsShows) {
  // Calendars, right-to-left marks (ar-SA has one where Windows puts one,
  // not one more from the separator) and month forms, as Windows gives them.
  for (const wchar_t* locale : {L"ar-SA", L"th-TH", L"fa-IR", L"ru-RU", L"ja-JP", L"de-DE"}) {
    char name[16];
    WideCharToMultiByte(CP_UTF8, 0, locale, -1, name, sizeof name, nullptr, nullptr);
    std::optional<RegionalSettings> settings = RegionalSettingsOf(name);
    ASSERT_TRUE(settings) << name;
    EXPECT_EQ(RegionalShortDate(*settings, kJan5th2027), WindowsOwn(locale, kJan5th2027))
        << name;
  }
  std::optional<RegionalSettings> english = RegionalSettingsOf("en-US");
  ASSERT_TRUE(english);
  EXPECT_EQ(RegionalShortDate(*english, kJan5th2027), "1/5/2027");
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
