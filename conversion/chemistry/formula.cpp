#include "conversion/chemistry/formula.h"

#include <string_view>

#include "conversion/chemistry/elements.h"

namespace tsca {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A whole number from `at` on; 0 when it is too large (and so not understood).
std::int64_t Number(std::string_view text, std::size_t& at) {
  std::int64_t value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + (text[at++] - '0');
    if (value > kMostInOneCount) return 0;
  }
  return value;
}

// Whether the dot at `dot` stands inside a decimal count ("Li1.5"): after a
// letter and a 1, before a digit.
bool InDecimalCount(std::string_view text, std::size_t dot) {
  return dot >= 2 && text[dot - 1] == '1' && (IsLower(text[dot - 2]) || IsUpper(text[dot - 2])) &&
         dot + 1 < text.size() && IsDigit(text[dot + 1]);
}

// The Hill order of a symbol, in a part with carbon or without: C, then H
// (D and T as H), then the rest alphabetically; or all alphabetically.
struct HillKey {
  int rank;
  std::string_view symbol;
};
HillKey KeyOf(std::string_view symbol, bool carbon) {
  const bool hydrogen = symbol == "H" || symbol == "D" || symbol == "T";
  if (carbon) {
    if (symbol == "C") return {0, {}};
    if (hydrogen) return {1, {}};
    return {2, symbol};
  }
  return {0, hydrogen ? std::string_view("H") : symbol};
}
bool Before(const HillKey& a, const HillKey& b) {
  return a.rank != b.rank ? a.rank < b.rank : a.symbol < b.symbol;
}

struct Part {
  bool understood = false;
  bool standard = true;
  bool non_integral = false;
  bool hill = true;
  double atoms = 0;  // multiplier applied
  double average = 0;
  double exact = 0;
  std::int64_t nominal = 0;
};

// One part between dots. Only a part after the first may have a multiplier;
// its masses are then multiplied, and only its weight is ever used.
Part ReadPart(std::string_view part, bool first) {
  Part read;
  part = TrimBlanks(part);
  std::size_t at = 0;
  double times = 1;
  if (at < part.size() && IsDigit(part[at])) {
    if (first) return read;
    const std::int64_t numerator = Number(part, at);
    if (numerator == 0) return read;
    std::int64_t denominator = 1;
    if (at < part.size() && part[at] == '/') {
      ++at;
      denominator = Number(part, at);
      if (denominator == 0) return read;
    }
    times = static_cast<double>(numerator) / static_cast<double>(denominator);
  }
  if (at == part.size()) return read;
  const std::size_t symbols_start = at;
  // Counts are at most a million and a part at most its bytes long, so
  // these sums stay far inside their types before the bound is applied.
  double atoms = 0;
  bool carbon = false;
  while (at < part.size()) {
    if (!IsUpper(part[at])) return read;
    std::size_t end = at + 1;
    while (end < part.size() && IsLower(part[end])) ++end;
    const std::string_view symbol = part.substr(at, end - at);
    const Element* element = FindElement(symbol);
    if (!element) return read;
    carbon = carbon || symbol == "C";
    at = end;
    std::int64_t count = 1;
    double fraction = 0;
    if (at < part.size() && IsDigit(part[at])) {
      const std::size_t count_start = at;
      count = Number(part, at);
      if (count == 0) return read;
      if (at - count_start == 1 && count == 1 && at < part.size() && part[at] == '.' &&
          InDecimalCount(part, at)) {
        // "1.5": the digits after the dot are the count's fraction.
        double scale = 0.1;
        for (++at; at < part.size() && IsDigit(part[at]); ++at, scale /= 10)
          fraction += (part[at] - '0') * scale;
        read.non_integral = true;
      }
    }
    const double exact_count = static_cast<double>(count) + fraction;
    atoms += exact_count;
    read.average += element->weight * exact_count;
    read.exact += element->exact_mass * exact_count;
    read.nominal += element->mass_number * count;
    read.standard = read.standard && element->standard_weight;
  }
  // The order of the symbols, once the part is known to be symbols.
  HillKey previous{-1, {}};
  std::string_view previous_symbol;
  for (std::size_t i = symbols_start; i < part.size();) {
    std::size_t end = i + 1;
    while (end < part.size() && IsLower(part[end])) ++end;
    const std::string_view symbol = part.substr(i, end - i);
    const HillKey key = KeyOf(symbol, carbon);
    if (Before(key, previous) || symbol == previous_symbol) read.hill = false;
    previous = key;
    previous_symbol = symbol;
    for (i = end; i < part.size() && (IsDigit(part[i]) || part[i] == '.');) ++i;
  }
  read.atoms = atoms * times;
  if (read.atoms > kMostAtomsInAll) return read;
  read.average *= times;
  read.understood = true;
  return read;
}

}  // namespace

std::size_t NextFormulaSeparator(std::string_view text, std::size_t from) {
  for (std::size_t dot = text.find('.', from); dot != std::string_view::npos;
       dot = text.find('.', dot + 1))
    if (!InDecimalCount(text, dot)) return dot;
  return std::string_view::npos;
}

FormulaReading ReadFormula(std::string_view text) {
  FormulaReading reading;
  const std::size_t dot = NextFormulaSeparator(text, 0);
  const Part first = ReadPart(text.substr(0, dot), true);
  reading.understood = first.understood;
  reading.standard_weights = first.understood && first.standard;
  reading.hill_order = !first.understood || first.hill;
  reading.non_integral = first.understood && first.non_integral;
  reading.several_parts = dot != std::string_view::npos;
  double atoms = first.atoms, weight = first.average;
  bool whole = reading.standard_weights;
  if (reading.several_parts) {
    for (text.remove_prefix(dot + 1);;) {
      const std::size_t next = NextFormulaSeparator(text, 0);
      const Part part = ReadPart(text.substr(0, next), false);
      atoms += part.atoms;
      if (part.understood) {
        reading.hill_order = reading.hill_order && part.hill;
        reading.non_integral = reading.non_integral || part.non_integral;
      }
      whole = whole && part.understood && part.standard && atoms <= kMostAtomsInAll;
      weight += part.average;
      if (next == std::string_view::npos) break;
      text.remove_prefix(next + 1);
    }
  }
  // No species of isotopes has a decimal count: only a weight.
  if (reading.standard_weights && !reading.non_integral)
    reading.masses = FormulaMasses{first.average, first.exact, first.nominal};
  if (whole && (reading.several_parts || reading.non_integral)) reading.whole_weight = weight;
  return reading;
}

}  // namespace tsca
