// Molecular formulas as the inventory writes them, and their masses.
#ifndef TSCA_CONVERSION_FORMULA_H_
#define TSCA_CONVERSION_FORMULA_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "conversion/elements.h"

namespace tsca {

struct FormulaPart {
  std::int64_t multiplier = 1;
  // Each element with its count, in the order written.
  std::vector<std::pair<const Element*, std::int64_t>> atoms;
};

struct Formula {
  std::vector<FormulaPart> parts;
};

// Reads `text` as the listing writes a formula: element symbols, each with
// its count when more than one ("C2H4O2", "ClNa", "HNaO"), parts separated
// by "." ("CuO4S.5H2O"), a whole-number multiplier before a part. Nothing
// else is understood: an unknown symbol, a lower-case start, brackets,
// blanks, an empty part, a count or multiplier of 0 or of more than a
// million give no formula, never a guess.
std::optional<Formula> ParseFormula(std::string_view text);

struct FormulaMasses {
  double average;       // the sum of standard atomic weights
  double exact;         // of the most abundant isotopes
  std::int64_t nominal; // of their mass numbers
};

// The masses of a formula of one part, or of one part and water of
// hydration (".5H2O"), which simply adds; nothing for a salt or any other
// formula of several parts, whose real weight is not the sum of its parts
// (the inventory writes sodium acetate as "C2H4O2.Na").
std::optional<FormulaMasses> MassesOf(const Formula& formula);

}  // namespace tsca

#endif  // TSCA_CONVERSION_FORMULA_H_
