/*
 * Reads an LC_TIME locale's short-date pattern and day and month names through nl_langinfo into
 * RegionalSettings. RegionalSettingsOf builds a temporary locale for a named one, and
 * StartupRegionalSettings adopts the environment's LC_TIME once and caches what it reads. D_FMT is
 * translated into the pattern language, with a fallback pattern where that fails. The separator is
 * always the fallback one, and no platform formatter is set. Today gives the local calendar date.
 */
#include <langinfo.h>
#include <locale.h>

#include <ctime>

#include "conversion/short_date.h"

namespace tsca {
namespace {

// Where the C library has a language-specific langinfo item, nl_langinfo_l
// takes a locale and nl_langinfo the process's own; a null locale selects
// the latter.
const char* LangInfo(nl_item item, locale_t locale) {
  return locale ? nl_langinfo_l(item, locale) : nl_langinfo(item);
}

RegionalSettings ReadSettings(locale_t locale) {
  RegionalSettings settings{
      TranslateLocaleDateFormat(LangInfo(D_FMT, locale))
          .value_or(kFallbackDatePattern),
      kFallbackDateSeparator, DateNames{}};
  static constexpr nl_item kShortDays[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                           ABDAY_5, ABDAY_6, ABDAY_7};
  static constexpr nl_item kLongDays[] = {DAY_1, DAY_2, DAY_3, DAY_4,
                                          DAY_5, DAY_6, DAY_7};
  static constexpr nl_item kShortMonths[] = {
      ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
      ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static constexpr nl_item kLongMonths[] = {MON_1, MON_2,  MON_3,  MON_4,
                                            MON_5, MON_6,  MON_7,  MON_8,
                                            MON_9, MON_10, MON_11, MON_12};
  // POSIX's ABDAY_1 and DAY_1 name Sunday, so index 0 is Sunday.
  for (int i = 0; i < 7; ++i) {
    settings.names.short_days[i] = LangInfo(kShortDays[i], locale);
    settings.names.long_days[i] = LangInfo(kLongDays[i], locale);
  }
  for (int i = 0; i < 12; ++i) {
    settings.names.short_months[i] = LangInfo(kShortMonths[i], locale);
    settings.names.long_months[i] = LangInfo(kLongMonths[i], locale);
  }
  return settings;
}

}  // namespace

std::optional<RegionalSettings> RegionalSettingsOf(const char* locale_name) {
  // Only LC_TIME is loaded. A null result means the name is unknown or not installed.
  locale_t locale = newlocale(LC_TIME_MASK, locale_name, locale_t(0));
  if (!locale) return std::nullopt;
  RegionalSettings settings = ReadSettings(locale);
  freelocale(locale);
  return settings;
}

const RegionalSettings& StartupRegionalSettings() {
  static const RegionalSettings settings = [] {
    // An empty name takes LC_TIME from the environment. The static initializer runs once, so later
    // changes are not seen.
    setlocale(LC_TIME, "");
    return ReadSettings(locale_t(0));
  }();
  return settings;
}

CalendarDate Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, and tm_wday is 0 for Sunday. For example, 127, 0,
  // 5, 2 becomes 2027, 1, 5, 2.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

}  // namespace tsca
