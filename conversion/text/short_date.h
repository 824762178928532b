// The short-date pattern language, for the date the summary carries where
// the platform writes none of its own (regional_settings.h).
//
// The pattern language: runs of one letter (case not mattering) form items:
// d, dd the day without and with a leading zero; ddd, dddd the short and long
// day name; m, mm the month number without and with a leading zero; mmm, mmmm
// the short and long month name; y, yy the year's last two digits; three or
// more y the four-digit year; "/" the date separator. Text in single or double
// quotes is copied without the quotes; any other character is copied.
#ifndef TSCA_CONVERSION_TEXT_SHORT_DATE_H_
#define TSCA_CONVERSION_TEXT_SHORT_DATE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tsca {

struct CalendarDate {
  int year;
  int month;    // 1 to 12
  int day;      // 1 to 31
  int weekday;  // 0 Sunday to 6 Saturday
};

struct DateNames {
  std::array<std::string, 7> short_days;  // Sunday first
  std::array<std::string, 7> long_days;
  std::array<std::string, 12> short_months;  // January first
  std::array<std::string, 12> long_months;
};

inline constexpr char kFallbackDatePattern[] = "m/d/yy";
inline constexpr char kFallbackDateSeparator[] = "/";

// Formats `date` by `pattern`.
std::string FormatShortDate(std::string_view pattern, std::string_view separator,
                            const DateNames& names, const CalendarDate& date);

}  // namespace tsca

#endif  // TSCA_CONVERSION_TEXT_SHORT_DATE_H_
