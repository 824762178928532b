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

// How many atoms a formula may hold in all, multipliers applied: every
// mass of such a formula prints in range, and no real substance comes near.
inline constexpr double kMostAtomsInAll = 1e9;

// A formula as the listing writes them: element symbols, each with its
// count when more than one ("C2H4O2", "ClNa", D and T for hydrogen 2 and 3),
// parts separated by "." ("CuO4S.5H2O"), and before a part after the first a
// whole or fractional multiplier ("2Na", "1/2H2O"). The first part is what
// the library's ##MOLFORM holds.
struct FormulaReading {
  // Whether the first part is such a formula: an unknown symbol, a
  // lower-case start, brackets, blanks, a count of 0 or of more than a
  // million, more than kMostAtomsInAll atoms, or a number before it (an
  // isotope's mass number, "13CH4", never a multiplier) is not understood,
  // never guessed at.
  bool understood = false;
  // Whether every element of the first part has a standard atomic weight.
  bool standard_weights = false;
  // The first part's masses, where it is understood and has standard
  // weights.
  std::optional<FormulaMasses> masses;
  // Whether there is more than one part.
  bool several_parts = false;
  // The weight of the whole formula, where it has several parts, each
  // understood (with its multiplier) and of standard weights, and all of
  // them within kMostAtomsInAll: a hydrate's with its water, a salt's with
  // its counter-ion.
  std::optional<double> whole_weight;
};

// Reads `text`, in one pass and without allocating: it runs for every line
// of a jcamp library or a report.
FormulaReading ReadFormula(std::string_view text);

}  // namespace tsca

#endif  // TSCA_CONVERSION_FORMULA_H_
