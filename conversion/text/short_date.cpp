/*
 * Formats a calendar date by the short-date pattern language. It scans the pattern once, left to
 * right, and appends one of four things: quoted text, a literal character, the separator for each
 * "/", or the date item that a run of d, m or y letters stands for.
 */
#include "conversion/text/short_date.h"

#include <cctype>
#include <cstdio>

namespace tsca {
namespace {

// Pads value with leading zeros to at least width digits: Number(5, 2) gives "05".
std::string Number(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

}  // namespace

std::string FormatShortDate(std::string_view pattern, std::string_view separator,
                            const DateNames& names, const CalendarDate& date) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\'' || c == '"') {
      // An unclosed quote runs to the pattern's end, and i then passes the size, which ends the
      // loop: "d 'unclosed m" gives "5 unclosed m".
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
    // Case is ignored within a run, so "MM", "mm" and "mM" each count as a run of two.
    std::size_t run = 1;
    while (i + run < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + run])) == letter)
      ++run;
    i += run;
    // Runs longer than the language names take the longest form of their item.
    if (letter == 'd') {
      if (run == 1)
        out += std::to_string(date.day);
      else if (run == 2)
        out += Number(date.day, 2);
      else if (run == 3)
        out += names.short_days[date.weekday];
      else
        out += names.long_days[date.weekday];
    } else if (letter == 'm') {
      // The month indexes the names as month - 1, so it must lie from 1 to 12.
      if (run == 1)
        out += std::to_string(date.month);
      else if (run == 2)
        out += Number(date.month, 2);
      else if (run == 3)
        out += names.short_months[date.month - 1];
      else
        out += names.long_months[date.month - 1];
    } else {
      // Two or fewer y give year % 100 padded to two digits: 2027 gives "27" and 2005 gives "05".
      // Three or more give four digits.
      out += run <= 2 ? Number(date.year % 100, 2) : Number(date.year, 4);
    }
  }
  return out;
}

}  // namespace tsca
