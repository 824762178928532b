#include "conversion/formula.h"

namespace tsca {
namespace {

constexpr std::int64_t kMostAtoms = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// A whole number from `at` on, 0 when there is none or it is too large.
std::int64_t Number(std::string_view text, std::size_t& at) {
  std::int64_t value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + (text[at++] - '0');
    if (value > kMostAtoms) return 0;
  }
  return value;
}

std::optional<FormulaPart> ParsePart(std::string_view text) {
  FormulaPart part;
  std::size_t at = 0;
  if (at < text.size() && IsDigit(text[at])) {
    part.multiplier = Number(text, at);
    if (part.multiplier == 0) return std::nullopt;
  }
  if (at == text.size()) return std::nullopt;
  while (at < text.size()) {
    if (!IsUpper(text[at])) return std::nullopt;
    std::size_t end = at + 1;
    while (end < text.size() && IsLower(text[end])) ++end;
    const Element* element = FindElement(text.substr(at, end - at));
    if (!element) return std::nullopt;
    at = end;
    std::int64_t count = 1;
    if (at < text.size() && IsDigit(text[at])) {
      count = Number(text, at);
      if (count == 0) return std::nullopt;
    }
    part.atoms.emplace_back(element, count);
  }
  return part;
}

bool IsWater(const FormulaPart& part) {
  return part.atoms.size() == 2 && part.atoms[0].first->symbol == "H" &&
         part.atoms[0].second == 2 && part.atoms[1].first->symbol == "O" &&
         part.atoms[1].second == 1;
}

void Add(const FormulaPart& part, FormulaMasses& masses) {
  for (const auto& [element, count] : part.atoms) {
    const double atoms = static_cast<double>(count * part.multiplier);
    masses.average += element->weight * atoms;
    masses.exact += element->exact_mass * atoms;
    masses.nominal += element->mass_number * count * part.multiplier;
  }
}

}  // namespace

std::optional<Formula> ParseFormula(std::string_view text) {
  Formula formula;
  for (;;) {
    const std::size_t dot = text.find('.');
    std::optional<FormulaPart> part = ParsePart(text.substr(0, dot));
    if (!part) return std::nullopt;
    formula.parts.push_back(std::move(*part));
    if (dot == std::string_view::npos) return formula;
    text.remove_prefix(dot + 1);
  }
}

std::optional<FormulaMasses> MassesOf(const Formula& formula) {
  const std::size_t parts = formula.parts.size();
  if (parts == 0 || parts > 2 || (parts == 2 && !IsWater(formula.parts[1]))) return std::nullopt;
  FormulaMasses masses{0, 0, 0};
  for (const FormulaPart& part : formula.parts) Add(part, masses);
  return masses;
}

}  // namespace tsca
