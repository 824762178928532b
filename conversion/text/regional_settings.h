// The system's regional settings as far as the run summary needs them: the
// short date of the user's default locale. One implementation per platform
// (regional_settings_posix.cpp, regional_settings_win32.cpp,
// regional_settings_web.cpp).
#ifndef TSCA_CONVERSION_TEXT_REGIONAL_SETTINGS_H_
#define TSCA_CONVERSION_TEXT_REGIONAL_SETTINGS_H_

#include <functional>
#include <optional>
#include <string>

#include "conversion/text/short_date.h"

namespace tsca {

struct RegionalSettings {
  // The locale's short date as the platform itself writes it (strftime_l,
  // GetDateFormatEx, Intl); nothing, or no value, where it writes none, and
  // the fallback pattern "m/d/yy" stands in.
  std::function<std::optional<std::string>(const CalendarDate&)> write_date;
};

// `date` in the short form of `settings`.
std::string RegionalShortDate(const RegionalSettings& settings, const CalendarDate& date);

// The settings of the named locale (a POSIX locale's LC_TIME category, or a
// Windows locale name such as "de-DE"). Empty when there is no such locale.
std::optional<RegionalSettings> RegionalSettingsOf(const char* locale_name);

// The settings of the user's default locale (on POSIX the environment's
// LC_TIME locale, which the first call sets for the process), taken on the
// first call; programs call it at start so the date follows the settings as
// they stood then.
const RegionalSettings& StartupRegionalSettings();

// The local calendar date now.
CalendarDate Today();

}  // namespace tsca

#endif  // TSCA_CONVERSION_TEXT_REGIONAL_SETTINGS_H_
