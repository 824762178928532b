#include <windows.h>

#include <optional>
#include <string>

#include "conversion/platform/wide_text.h"
#include "conversion/text/regional_settings.h"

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

RegionalSettings ReadSettings(const wchar_t* locale) {
  const std::wstring name = locale ? locale : L"";
  return {[name](const CalendarDate& date) {
    return WindowsShortDate(name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(), date);
  }};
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
