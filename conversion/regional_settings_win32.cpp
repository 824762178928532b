#include <windows.h>

#include <optional>
#include <string>

#include "conversion/regional_settings.h"
#include "conversion/wide_text.h"

namespace tsca {
namespace {

// The summary is 8-bit text: names go into it in the system's ANSI code page.
std::string Ansi(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  narrow.pop_back();
  return narrow;
}

std::optional<std::string> LocaleText(const wchar_t* locale, LCTYPE item) {
  wchar_t text[128];
  if (GetLocaleInfoEx(locale, item, text, 128) <= 1) return std::nullopt;
  return Ansi(text);
}

// The date as Windows itself shows the short date of `locale` (null: the
// user's own settings): its calendar (Thai Buddhist, Hijri, Persian), its
// month-name forms and its right-to-left marks, in the ANSI code page of
// the 8-bit summary; a character that page lacks becomes its best fit or
// "?", as WideCharToMultiByte makes it.
std::optional<std::string> WindowsShortDate(const wchar_t* locale, const CalendarDate& date) {
  SYSTEMTIME when{};
  when.wYear = static_cast<WORD>(date.year);
  when.wMonth = static_cast<WORD>(date.month);
  when.wDay = static_cast<WORD>(date.day);
  when.wDayOfWeek = static_cast<WORD>(date.weekday);
  wchar_t text[256];
  if (GetDateFormatEx(locale, DATE_SHORTDATE, &when, nullptr, text, 256, nullptr) <= 0)
    return std::nullopt;
  return Ansi(text);
}

// Windows' short-date patterns already speak the pattern language (d, M, y,
// quotes, "/" for the separator), so they are taken as they are; Windows'
// own writer of them is what the summary uses, the pattern only where it
// fails.
RegionalSettings ReadSettings(const wchar_t* locale) {
  RegionalSettings settings{LocaleText(locale, LOCALE_SSHORTDATE).value_or(kFallbackDatePattern),
                            LocaleText(locale, LOCALE_SDATE).value_or(kFallbackDateSeparator),
                            DateNames{}, {}};
  // Windows counts the days from Monday; the names here start on Sunday.
  for (int i = 0; i < 7; ++i) {
    const int windows_day = (i + 6) % 7;
    settings.names.short_days[i] =
        LocaleText(locale, LOCALE_SABBREVDAYNAME1 + windows_day).value_or("");
    settings.names.long_days[i] = LocaleText(locale, LOCALE_SDAYNAME1 + windows_day).value_or("");
  }
  for (int i = 0; i < 12; ++i) {
    settings.names.short_months[i] =
        LocaleText(locale, LOCALE_SABBREVMONTHNAME1 + i).value_or("");
    settings.names.long_months[i] = LocaleText(locale, LOCALE_SMONTHNAME1 + i).value_or("");
  }
  const std::wstring name = locale ? locale : L"";
  settings.platform_date = [name](const CalendarDate& date) {
    return WindowsShortDate(name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(), date);
  };
  return settings;
}

}  // namespace

std::optional<RegionalSettings> RegionalSettingsOf(const char* locale_name) {
  const std::optional<std::wstring> name = WideFromUtf8(locale_name);
  if (!name || !IsValidLocaleName(name->c_str())) return std::nullopt;
  return ReadSettings(name->c_str());
}

const RegionalSettings& StartupRegionalSettings() {
  static const RegionalSettings settings = ReadSettings(LOCALE_NAME_USER_DEFAULT);
  return settings;
}

CalendarDate Today() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay, local.wDayOfWeek};
}

}  // namespace tsca
