#include "conversion/formula.h"

#include "conversion/elements.h"

namespace tsca {
namespace {

constexpr std::int64_t kMostInOneNumber = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// A whole number from `at` on; 0 when it is too large (and so not understood).
std::int64_t Number(std::string_view text, std::size_t& at) {
  std::int64_t value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + (text[at++] - '0');
    if (value > kMostInOneNumber) return 0;
  }
  return value;
}

struct Part {
  bool understood = false;
  bool standard = true;
  double atoms = 0;  // multiplier applied
  double average = 0;
  double exact = 0;
  std::int64_t nominal = 0;
};

// One part between dots. Only a part after the first may have a multiplier;
// its masses are then multiplied, and only its weight is ever used.
Part ReadPart(std::string_view part, bool first) {
  Part read;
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
  // Counts are at most a million and a part at most its bytes long, so
  // these sums stay far inside their types before the bound is applied.
  std::int64_t atoms = 0;
  while (at < part.size()) {
    if (!IsUpper(part[at])) return read;
    std::size_t end = at + 1;
    while (end < part.size() && IsLower(part[end])) ++end;
    const Element* element = FindElement(part.substr(at, end - at));
    if (!element) return read;
    at = end;
    std::int64_t count = 1;
    if (at < part.size() && IsDigit(part[at])) {
      count = Number(part, at);
      if (count == 0) return read;
    }
    atoms += count;
    read.average += element->weight * static_cast<double>(count);
    read.exact += element->exact_mass * static_cast<double>(count);
    read.nominal += element->mass_number * count;
    read.standard = read.standard && element->standard_weight;
  }
  read.atoms = static_cast<double>(atoms) * times;
  if (read.atoms > kMostAtomsInAll) return read;
  read.average *= times;
  read.understood = true;
  return read;
}

}  // namespace

FormulaReading ReadFormula(std::string_view text) {
  FormulaReading reading;
  const std::size_t dot = text.find('.');
  const Part first = ReadPart(text.substr(0, dot), true);
  reading.understood = first.understood;
  reading.standard_weights = first.understood && first.standard;
  if (reading.standard_weights)
    reading.masses = FormulaMasses{first.average, first.exact, first.nominal};
  if (dot == std::string_view::npos) return reading;
  reading.several_parts = true;
  if (!reading.standard_weights) return reading;
  double atoms = first.atoms, weight = first.average;
  for (text.remove_prefix(dot + 1);;) {
    const std::size_t next = text.find('.');
    const Part part = ReadPart(text.substr(0, next), false);
    atoms += part.atoms;
    if (!part.understood || !part.standard || atoms > kMostAtomsInAll) return reading;
    weight += part.average;
    if (next == std::string_view::npos) break;
    text.remove_prefix(next + 1);
  }
  reading.whole_weight = weight;
  return reading;
}

}  // namespace tsca
