// The page's regional settings are the browser's: the short date that
// Intl.DateTimeFormat writes for its default locale, and the local date of
// its clock (both in regional_settings_web.js).
#include <optional>
#include <string>

#include "conversion/text/regional_settings.h"

extern "C" {
// Writes the short date of `date` in `locale` (empty: the browser's own) as
// UTF-8 into `text`; returns its length, or -1 when the browser writes none.
int tsca_intl_short_date(const char* locale, int year, int month, int day, char* text, int size);
// Whether the browser has a locale of that name.
int tsca_intl_has_locale(const char* locale);
// The local date now: year, month (1 to 12), day and weekday (0 Sunday).
void tsca_local_date(int* parts);
}

namespace tsca {
namespace {

std::optional<std::string> IntlShortDate(const std::string& locale, const CalendarDate& date) {
  char text[256];
  const int size =
      tsca_intl_short_date(locale.c_str(), date.year, date.month, date.day, text, sizeof text);
  if (size < 0) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(size));
}

// Intl writes every date of every locale, its calendars and digits
// included; the fallback pattern only stands in should it ever refuse one.
RegionalSettings ReadSettings(std::string locale) {
  return {[locale = std::move(locale)](const CalendarDate& date) {
    return IntlShortDate(locale, date);
  }};
}

}  // namespace

std::optional<RegionalSettings> RegionalSettingsOf(const char* locale_name) {
  if (!tsca_intl_has_locale(locale_name)) return std::nullopt;
  return ReadSettings(locale_name);
}

const RegionalSettings& StartupRegionalSettings() {
  static const RegionalSettings settings = ReadSettings("");
  return settings;
}

CalendarDate Today() {
  int parts[4] = {1970, 1, 1, 4};
  tsca_local_date(parts);
  return {parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace tsca
