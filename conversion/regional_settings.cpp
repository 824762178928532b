#include "conversion/regional_settings.h"

namespace tsca {

std::string RegionalShortDate(const RegionalSettings& settings, const CalendarDate& date) {
  if (settings.platform_date) return settings.platform_date(date);
  return FormatShortDate(settings.pattern, settings.separator, settings.names, date);
}

}  // namespace tsca
