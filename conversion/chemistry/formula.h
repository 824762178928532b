// Molecular formulas as the inventory writes them, and their masses.
#ifndef TSCA_CONVERSION_CHEMISTRY_FORMULA_H_
#define TSCA_CONVERSION_CHEMISTRY_FORMULA_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace tsca {

struct FormulaMasses {
  double average;        // the sum of standard atomic weights
  double exact;          // of the most abundant isotopes
  std::int64_t nominal;  // of their mass numbers
};

// The largest count one element may have in a part, and the most atoms a
// formula may hold in all, multipliers applied: every mass of such a
// formula prints in range, and no real substance comes near either.
inline constexpr std::int64_t kMostInOneCount = 1000000;
inline constexpr double kMostAtomsInAll = 1e9;

// A formula as the listing writes them: element symbols, each with its
// count when more than one ("C2H4O2", "ClNa", D and T for hydrogen 2 and 3),
// parts separated by "." ("CuO4S.5H2O"), blanks around a dot aside, and
// before a part after the first a whole or fractional multiplier ("2Na",
// "1/2H2O"). A count written with its 1 before a dot ("Li1.5Mn2O4",
// "TiO1.98": CAS never writes a count of 1) is a decimal count, and the
// dot no separator. The first part is what the library's ##MOLFORM holds.
struct FormulaReading {
  // Whether the first part is such a formula: an unknown symbol, a
  // lower-case start, brackets, a count of 0 or past kMostInOneCount, more
  // than kMostAtomsInAll atoms, or a number before it (an isotope's mass
  // number, "13CH4", never a multiplier) is not understood, never guessed
  // at.
  bool understood = false;
  // Whether every element of the first part has a standard atomic weight.
  bool standard_weights = false;
  // The first part's masses, where it is understood, has standard weights
  // and whole counts.
  std::optional<FormulaMasses> masses;
  // Whether there is more than one part.
  bool several_parts = false;
  // Whether a count is a decimal one: the formula is then one part, with a
  // weight (whole_weight) and no exact or nominal mass, which no species of
  // isotopes has.
  bool non_integral = false;
  // The weight of the whole formula, where it has several parts, each
  // understood (with its multiplier) and of standard weights, and all of
  // them within kMostAtomsInAll: a hydrate's with its water, a salt's with
  // its counter-ion, as the parts add up (conversion/chemistry/whole_formula.h counts
  // the hydrogens a metal displaced); or a decimal-count formula's weight.
  std::optional<double> whole_weight;
  // Whether every part that is element symbols with counts has them in
  // Hill order: C first, then H (D and T taken as H), then the rest
  // alphabetically; without carbon all alphabetically.
  bool hill_order = true;
};

// Reads `text`, in one pass and without allocating: it runs for every line
// of a jcamp library or a report.
FormulaReading ReadFormula(std::string_view text);

// Where the next part of `text` after `from` starts: the position of the
// next dot that separates parts (none inside a decimal count), or npos.
std::size_t NextFormulaSeparator(std::string_view text, std::size_t from);

}  // namespace tsca

#endif  // TSCA_CONVERSION_CHEMISTRY_FORMULA_H_
