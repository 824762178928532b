// A substance of several parts as one formula, as a search by the salt's or
// the hydrate's own formula finds it: the inventory writes a metal salt of
// an acid as the acid and the metal ("C2H4O2.Na", "Acetic acid, sodium salt
// (1:1)"), whose metal took the place of the acid's hydrogens.
#ifndef TSCA_CONVERSION_CHEMISTRY_WHOLE_FORMULA_H_
#define TSCA_CONVERSION_CHEMISTRY_WHOLE_FORMULA_H_

#include <optional>
#include <string>
#include <string_view>

namespace tsca {

struct WholeFormula {
  // The whole weight: the parts' sum (FormulaReading::whole_weight), less
  // the hydrogens a salt's metals displaced; none where a metal's charge is
  // not known, or its hydrogens not there to displace.
  std::optional<double> weight;
  bool charge_unknown = false;
  // The whole in Hill order ("C2H3NaO2"), where `weight` is and every count
  // is whole; empty otherwise.
  std::string hill;
};

// The charge a metal takes in the salts CAS names "…, sodium salt": 1 for
// Li, Na, K, Rb, Cs and Ag, 2 for Be, Mg, Ca, Sr, Ba, Ra, Zn and Cd, 3 for
// Al; 0 for any other symbol.
int MetalCharge(std::string_view symbol);

// Whether `name` is that of a metal salt of an acid or other hydrogen
// donor, whose formula counts the hydrogens the metal displaced: it says
// "salt" ("…, sodium salt", "…, calcium salt (2:1)") and states no anion's
// charge ("(1-)", "-ate(4-)"), which names the anion as the formula holds
// it.
bool NamesAMetalSalt(std::string_view name);

// The whole formula of `listed`, of several parts whose sum is
// `parts_weight`, named `name`. Where the name is a metal salt's, each part
// that is a metal alone displaces its charge times its count in hydrogens
// from the first part, and only from it; the charge by MetalCharge, or by
// the name's "(2+)" where it names one. Everything else adds up: water, an
// added acid or amine, a name with an anion's charge, parts all metals.
WholeFormula ReadWholeFormula(std::string_view listed, std::string_view name, double parts_weight);

}  // namespace tsca

#endif  // TSCA_CONVERSION_CHEMISTRY_WHOLE_FORMULA_H_
