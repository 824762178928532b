/*
 * Uses the platform's writer when it yields text, else the fallback pattern, whose items need no
 * day or month names.
 */
#include "conversion/text/regional_settings.h"

namespace tsca {

std::string RegionalShortDate(const RegionalSettings& settings, const CalendarDate& date) {
  if (settings.write_date)
    if (std::optional<std::string> text = settings.write_date(date)) return *text;
  return FormatShortDate(kFallbackDatePattern, kFallbackDateSeparator, DateNames{}, date);
}

}  // namespace tsca
