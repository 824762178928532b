// The elements as a molecular formula names them, with what its masses are
// made of.
#ifndef TSCA_CONVERSION_CHEMISTRY_ELEMENTS_H_
#define TSCA_CONVERSION_CHEMISTRY_ELEMENTS_H_

#include <string_view>

namespace tsca {

struct Element {
  std::string_view symbol;
  // The standard atomic weight, for the average molecular weight.
  double weight;
  // The mass of the most abundant isotope and its mass number, for the
  // monoisotopic and the nominal mass.
  double exact_mass;
  int mass_number;
  // False for an element IUPAC gives no standard atomic weight, only the
  // mass number of an isotope: `weight` is then that isotope's mass, which
  // no molecular weight may be made of.
  bool standard_weight = true;
};

// The element whose symbol is `symbol` ("C", "Cl"; case matters), or null
// for any other text. The element lives as long as the program.
const Element* FindElement(std::string_view symbol);

}  // namespace tsca

#endif  // TSCA_CONVERSION_CHEMISTRY_ELEMENTS_H_
