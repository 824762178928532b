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

// Windows' short-date patterns already speak the pattern language (d, M, y,
// quotes, "/" for the separator), so they are taken as they are.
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
