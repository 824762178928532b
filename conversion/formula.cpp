#include "conversion/formula.h"

#include "conversion/elements.h"

namespace tsca {
namespace {

constexpr std::int64_t kMostAtoms = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// A whole number from `at` on; 0 when it is too large (and so not understood).
std::int64_t Number(std::string_view text, std::size_t& at) {
  std::int64_t value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + (text[at++] - '0');
    if (value > kMostAtoms) return 0;
  }
  return value;
}

// One part between dots: adds its masses to `masses` and says whether it
// was understood and whether it is water, H2O.
bool ReadPart(std::string_view part, FormulaMasses& masses, bool& water) {
  std::size_t at = 0;
  std::int64_t multiplier = 1;
  if (at < part.size() && IsDigit(part[at])) {
    multiplier = Number(part, at);
    if (multiplier == 0) return false;
  }
  if (at == part.size()) return false;
  int atoms = 0;
  bool hydrogen_2 = false, oxygen_1 = false;
  while (at < part.size()) {
    if (!IsUpper(part[at])) return false;
    std::size_t end = at + 1;
    while (end < part.size() && IsLower(part[end])) ++end;
    const Element* element = FindElement(part.substr(at, end - at));
    if (!element) return false;
    at = end;
    std::int64_t count = 1;
    if (at < part.size() && IsDigit(part[at])) {
      count = Number(part, at);
      if (count == 0) return false;
    }
    const double total = static_cast<double>(count * multiplier);
    masses.average += element->weight * total;
    masses.exact += element->exact_mass * total;
    masses.nominal += element->mass_number * count * multiplier;
    if (atoms == 0) hydrogen_2 = element->symbol == "H" && count == 2;
    if (atoms == 1) oxygen_1 = element->symbol == "O" && count == 1;
    ++atoms;
  }
  water = atoms == 2 && hydrogen_2 && oxygen_1;
  return true;
}

}  // namespace

FormulaReading ReadFormula(std::string_view text) {
  FormulaReading reading;
  FormulaMasses masses{0, 0, 0};
  bool several = false;
  for (int part = 0;; ++part) {
    const std::size_t dot = text.find('.');
    bool water = false;
    if (!ReadPart(text.substr(0, dot), masses, water)) return reading;
    // Water of hydration is the one second part whose mass adds.
    if (part >= 1 && (part > 1 || !water)) several = true;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  reading.understood = true;
  if (!several) reading.masses = masses;
  return reading;
}

}  // namespace tsca
