// Molecular formulas as the inventory writes them, and their masses.
#ifndef TSCA_CONVERSION_FORMULA_H_
#define TSCA_CONVERSION_FORMULA_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace tsca {

struct FormulaMasses {
  double average;        // the sum of standard atomic weights
  double exact;          // of the most abundant isotopes
  std::int64_t nominal;  // of their mass numbers
};

struct FormulaReading {
  // Whether the text is a formula as the listing writes them: element
  // symbols, each with its count when more than one ("C2H4O2", "ClNa"),
  // parts separated by "." ("CuO4S.5H2O"), a whole-number multiplier
  // before a part, and nothing else. An unknown symbol, a lower-case start,
  // brackets, blanks, an empty part, a count or multiplier of 0 or of more
  // than a million are not understood, never guessed at.
  bool understood = false;
  // For an understood formula of one part, or of one part and water of
  // hydration (".5H2O"), which simply adds; nothing for a salt or any other
  // formula of several parts, whose real weight is not the sum of its parts
  // (the inventory writes sodium acetate as "C2H4O2.Na").
  std::optional<FormulaMasses> masses;
};

// Reads `text`, in one pass and without allocating: it runs for every line
// of a jcamp library or a report.
FormulaReading ReadFormula(std::string_view text);

}  // namespace tsca

#endif  // TSCA_CONVERSION_FORMULA_H_
