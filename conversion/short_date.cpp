#include "conversion/short_date.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tsca {
namespace {

std::string Number(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

std::string QuoteIfNeeded(std::string_view literal) {
  if (literal.find_first_of("dDmMyY'\"") == std::string_view::npos)
    return std::string(literal);
  char quote = literal.find('\'') == std::string_view::npos ? '\'' : '"';
  return quote + std::string(literal) + quote;
}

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

std::string FormatShortDate(std::string_view pattern,
                            std::string_view separator, const DateNames& names,
                            const CalendarDate& date) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\'' || c == '"') {
      std::size_t close = pattern.find(c, i + 1);
      if (close == std::string_view::npos) close = pattern.size();
      out.append(pattern.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (letter != 'd' && letter != 'm' && letter != 'y') {
      if (c == '/') {
        out.append(separator);
      } else {
        out.push_back(c);
      }
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + run])) == letter)
      ++run;
    i += run;
    // Runs longer than the language names take the longest form of their item.
    if (letter == 'd') {
      if (run == 1) out += std::to_string(date.day);
      else if (run == 2) out += Number(date.day, 2);
      else if (run == 3) out += names.short_days[date.weekday];
      else out += names.long_days[date.weekday];
    } else if (letter == 'm') {
      if (run == 1) out += std::to_string(date.month);
      else if (run == 2) out += Number(date.month, 2);
      else if (run == 3) out += names.short_months[date.month - 1];
      else out += names.long_months[date.month - 1];
    } else {
      out += run <= 2 ? Number(date.year % 100, 2) : Number(date.year, 4);
    }
  }
  return out;
}

std::optional<std::string> TranslateLocaleDateFormat(std::string_view format) {
  if (format.empty()) return std::nullopt;
  std::string pattern;
  std::string literal;
  auto item = [&](std::string_view text) {
    pattern += QuoteIfNeeded(literal);
    literal.clear();
    pattern += text;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '/') {
      item("/");
      continue;
    }
    if (c != '%') {
      literal.push_back(c);
      continue;
    }
    // glibc's flags: "-" and "_" drop the padding (the pattern has no space
    // padding), "0" pads with zeros, "^" and "#" change only the case of
    // names; a width has no counterpart and is passed over. E's alternative
    // era and O's alternative digits still name the same item.
    bool unpadded = false;
    bool zero_padded = false;
    for (++i; i < format.size() && std::strchr("-_0^#", format[i]); ++i) {
      if (format[i] == '-' || format[i] == '_') unpadded = true;
      if (format[i] == '0') zero_padded = true;
    }
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) return std::nullopt;
    switch (format[i]) {
      case 'd': item(unpadded ? "d" : "dd"); break;
      case 'e': item(zero_padded ? "dd" : "d"); break;
      case 'a': item("ddd"); break;
      case 'A': item("dddd"); break;
      case 'm': item(unpadded ? "m" : "mm"); break;
      case 'b':
      case 'h': item("mmm"); break;
      case 'B': item("mmmm"); break;
      case 'y': item("yy"); break;
      case 'Y': item("yyyy"); break;
      case 'D': item("mm/dd/yy"); break;
      case 'F': item("yyyy-mm-dd"); break;
      case '%': literal.push_back('%'); break;
      case 'n': literal.push_back('\n'); break;
      case 't': literal.push_back('\t'); break;
      default: return std::nullopt;
    }
  }
  pattern += QuoteIfNeeded(literal);
  return pattern;
}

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
