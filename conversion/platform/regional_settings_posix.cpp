#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "conversion/text/regional_settings.h"

namespace tsca {
namespace {

// The locale's own date format, made ready for strftime_l: the blanks that
// pad a one-digit day (%e, the "_" flag) are dropped, as the pattern
// language has no such padding. Empty when the format holds anything but the
// date's own conversions, such as a time of day.
std::optional<std::string> DateOnlyFormat(std::string_view format) {
  if (format.empty()) return std::nullopt;
  std::string ready;
  for (std::size_t i = 0; i < format.size(); ++i) {
    ready.push_back(format[i]);
    if (format[i] != '%') continue;
    std::string flags;
    for (++i; i < format.size() && std::strchr("-_0^#", format[i]); ++i)
      flags.push_back(format[i] == '_' ? '-' : format[i]);
    // The width and the E or O modifier pass as they are.
    const std::size_t rest = i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size() || !std::strchr("daAemybBhYCDFnt%", format[i])) return std::nullopt;
    if (format[i] == 'e' && flags.empty()) flags.push_back('-');
    ready.append(flags);
    ready.append(format.substr(rest, i + 1 - rest));
  }
  return ready;
}

// The date as the C library writes it for `format` in `locale`, eras and the
// locale's own digits included.
std::optional<std::string> StrftimeDate(const std::string& format, locale_t locale,
                                        const CalendarDate& date) {
  std::tm when{};
  when.tm_year = date.year - 1900;
  when.tm_mon = date.month - 1;
  when.tm_mday = date.day;
  when.tm_wday = date.weekday;
  char text[512];
  const std::size_t size = strftime_l(text, sizeof text, format.c_str(), &when, locale);
  if (size == 0) return std::nullopt;
  return std::string(text, size);
}

// The C library's own writer of the locale's date format; the fallback
// pattern stands in where the format holds more than a date.
RegionalSettings ReadSettings(locale_t locale) {
  const char* format = locale ? nl_langinfo_l(D_FMT, locale) : nl_langinfo(D_FMT);
  std::optional<std::string> ready = DateOnlyFormat(format);
  if (!ready) return {};
  // The settings may be copied and outlive the caller's locale object.
  locale_t copy = duplocale(locale ? locale : LC_GLOBAL_LOCALE);
  if (!copy) return {};
  std::shared_ptr<std::remove_pointer_t<locale_t>> own(copy, freelocale);
  return {[format = *ready, own](const CalendarDate& date) {
    return StrftimeDate(format, own.get(), date);
  }};
}

}  // namespace

std::optional<RegionalSettings> RegionalSettingsOf(const char* locale_name) {
  locale_t locale = newlocale(LC_TIME_MASK, locale_name, locale_t(0));
  if (!locale) return std::nullopt;
  RegionalSettings settings = ReadSettings(locale);
  freelocale(locale);
  return settings;
}

const RegionalSettings& StartupRegionalSettings() {
  static const RegionalSettings settings = [] {
    setlocale(LC_TIME, "");
    return ReadSettings(locale_t(0));
  }();
  return settings;
}

CalendarDate Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

}  // namespace tsca
