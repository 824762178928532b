/*
 * Formats a short date with the platform's own formatter where one is set and gives text, else
 * with the pattern, separator and names.
 */
#include "conversion/regional_settings.h"

namespace tsca {

std::string RegionalShortDate(const RegionalSettings& settings, const CalendarDate& date) {
  if (settings.platform_date)
    if (std::optional<std::string> text = settings.platform_date(date)) return *text;
  return FormatShortDate(settings.pattern, settings.separator, settings.names, date);
}

}  // namespace tsca
