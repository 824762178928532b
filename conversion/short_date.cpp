/*
 * Formats a date by a short-date pattern and translates a strftime-style locale format into such a
 * pattern. A pattern has runs of d, m and y in either case, text in single or double quotes, and
 * '/' standing for the caller's separator; any other character is copied.
 * TranslateLocaleDateFormat emits only items that FormatShortDate reads, and quotes literal text
 * wherever it holds a pattern letter or a quote.
 */
#include "conversion/short_date.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace tsca {
namespace {

// Zero-pads to at least `width` digits: Number(5, 2) gives "05". The width is a minimum, so
// Number(2027, 2) gives "2027".
std::string Number(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// Literal text is quoted only if it holds a pattern letter or a quote. The single quote is used
// unless the text contains one, in which case the double quote is used: " de " becomes "' de '",
// and "'" becomes "\"'\"".
std::string QuoteIfNeeded(std::string_view literal) {
  if (literal.find_first_of("dDmMyY'\"") == std::string_view::npos)
    return std::string(literal);
  char quote = literal.find('\'') == std::string_view::npos ? '\'' : '"';
  return quote + std::string(literal) + quote;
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
    // Quoted text is copied without its quotes. A missing closing quote runs the text to the end,
    // so "d 'unclosed m" yields "5 unclosed m".
    if (c == '\'' || c == '"') {
      std::size_t close = pattern.find(c, i + 1);
      if (close == std::string_view::npos) close = pattern.size();
      out.append(pattern.substr(i + 1, close - i - 1));
      // For an unclosed quote, `i` goes one past the end, which also ends the loop.
      i = close + 1;
      continue;
    }
    if (letter != 'd' && letter != 'm' && letter != 'y') {
      // Only '/' becomes the separator; every other non-letter character is copied as it is.
      if (c == '/') {
        out.append(separator);
      } else {
        out.push_back(c);
      }
      ++i;
      continue;
    }
    // Counts the run of the same letter regardless of case, so "Dd" is a run of two.
    std::size_t run = 1;
    while (i + run < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + run])) == letter)
      ++run;
    i += run;
    // Runs longer than the language names take the longest form of their item.
    if (letter == 'd') {
      // Runs of one or two give the number unpadded or zero-padded. Three gives the short name and
      // four or more the long name, both picked by `date.weekday`.
      if (run == 1) out += std::to_string(date.day);
      else if (run == 2) out += Number(date.day, 2);
      else if (run == 3) out += names.short_days[date.weekday];
      else out += names.long_days[date.weekday];
    } else if (letter == 'm') {
      // The month names are indexed by month - 1, so the month must be between 1 and 12.
      if (run == 1) out += std::to_string(date.month);
      else if (run == 2) out += Number(date.month, 2);
      else if (run == 3) out += names.short_months[date.month - 1];
      else out += names.long_months[date.month - 1];
    } else {
      // One or two y give the last two digits (2027 gives "27"); three or more give at least four
      // digits.
      out += run <= 2 ? Number(date.year % 100, 2) : Number(date.year, 4);
    }
  }
  return out;
}

std::optional<std::string> TranslateLocaleDateFormat(std::string_view format) {
  // An empty format has nothing to translate.
  if (format.empty()) return std::nullopt;
  std::string pattern;
  std::string literal;
  // Each item first flushes the pending literal text, quoted as needed, so text between items
  // stays literal.
  auto item = [&](std::string_view text) {
    pattern += QuoteIfNeeded(literal);
    literal.clear();
    pattern += text;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // '/' becomes the pattern's separator item, so FormatShortDate later puts in the caller's
    // separator.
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
    // An E or O modifier is skipped, so "%Od" translates like "%d".
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    // A '%' with no conversion letter after its flags fails, e.g. "%-" or a trailing "%".
    if (i >= format.size()) return std::nullopt;
    switch (format[i]) {
      // %d is padded unless '-' or '_' was given. %e becomes unpadded "d" unless '0' asks for
      // zeros.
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
      // %%, %n and %t join the literal text instead of making an item.
      case '%': literal.push_back('%'); break;
      case 'n': literal.push_back('\n'); break;
      case 't': literal.push_back('\t'); break;
      // Any other conversion, such as %C, has no pattern counterpart, so the whole format is
      // refused.
      default: return std::nullopt;
    }
  }
  // Flushes literal text left after the last item.
  pattern += QuoteIfNeeded(literal);
  return pattern;
}

}  // namespace tsca
