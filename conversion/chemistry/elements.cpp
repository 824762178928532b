#include "conversion/chemistry/elements.h"

#include <array>
#include <iterator>

namespace tsca {
namespace {

// Symbol, standard atomic weight, mass of the most abundant isotope, its
// mass number, and whether the weight is a standard one; by atomic number,
// then deuterium and tritium, which CAS writes as symbols of their own. The
// weights are the IUPAC Commission on Isotopic Abundances and Atomic
// Weights' standard atomic weights of 2021, with its conventional values
// for the elements it gives as intervals (H, Li, B, C, N, O, Mg, Si, S, Cl,
// Br, Tl, and Ar and Pb); the isotope masses are those of the 2020 Atomic
// Mass Evaluation. An element for which IUPAC gives no standard weight (Tc,
// Pm, Po to Ac, Np and beyond) has its longest-lived isotope, as IUPAC's
// periodic table names it (NUBASE2020 half-lives), for all three, marked as
// no standard weight: the isotope in commerce is often another. D and T are
// hydrogen 2 and 3, their weight their mass.
constexpr Element kElements[] = {
    {"H", 1.008, 1.00782503223, 1},
    {"He", 4.002602, 4.00260325413, 4},
    {"Li", 6.94, 7.0160034366, 7},
    {"Be", 9.0121831, 9.012183065, 9},
    {"B", 10.81, 11.00930536, 11},
    {"C", 12.011, 12, 12},
    {"N", 14.007, 14.00307400443, 14},
    {"O", 15.999, 15.99491461957, 16},
    {"F", 18.998403162, 18.99840316273, 19},
    {"Ne", 20.1797, 19.9924401762, 20},
    {"Na", 22.98976928, 22.989769282, 23},
    {"Mg", 24.305, 23.985041697, 24},
    {"Al", 26.9815384, 26.98153853, 27},
    {"Si", 28.085, 27.97692653465, 28},
    {"P", 30.973761998, 30.97376199842, 31},
    {"S", 32.06, 31.9720711744, 32},
    {"Cl", 35.45, 34.968852682, 35},
    {"Ar", 39.95, 39.9623831237, 40},
    {"K", 39.0983, 38.9637064864, 39},
    {"Ca", 40.078, 39.962590863, 40},
    {"Sc", 44.955907, 44.95590828, 45},
    {"Ti", 47.867, 47.94794198, 48},
    {"V", 50.9415, 50.94395704, 51},
    {"Cr", 51.9961, 51.94050623, 52},
    {"Mn", 54.938043, 54.93804391, 55},
    {"Fe", 55.845, 55.93493633, 56},
    {"Co", 58.933194, 58.93319429, 59},
    {"Ni", 58.6934, 57.93534241, 58},
    {"Cu", 63.546, 62.92959772, 63},
    {"Zn", 65.38, 63.92914201, 64},
    {"Ga", 69.723, 68.9255735, 69},
    {"Ge", 72.630, 73.921177761, 74},
    {"As", 74.921595, 74.92159457, 75},
    {"Se", 78.971, 79.9165218, 80},
    {"Br", 79.904, 78.9183376, 79},
    {"Kr", 83.798, 83.9114977282, 84},
    {"Rb", 85.4678, 84.9117897379, 85},
    {"Sr", 87.62, 87.9056125, 88},
    {"Y", 88.905838, 88.9058403, 89},
    {"Zr", 91.224, 89.9046977, 90},
    {"Nb", 92.90637, 92.906373, 93},
    {"Mo", 95.95, 97.90540482, 98},
    {"Tc", 96.9063667, 96.9063667, 97, false},  // no stable isotope
    {"Ru", 101.07, 101.9043441, 102},
    {"Rh", 102.90549, 102.905498, 103},
    {"Pd", 106.42, 105.9034804, 106},
    {"Ag", 107.8682, 106.9050916, 107},
    {"Cd", 112.414, 113.90336509, 114},
    {"In", 114.818, 114.903878776, 115},
    {"Sn", 118.710, 119.90220163, 120},
    {"Sb", 121.760, 120.903812, 121},
    {"Te", 127.60, 129.906222748, 130},
    {"I", 126.90447, 126.9044719, 127},
    {"Xe", 131.293, 131.9041550856, 132},
    {"Cs", 132.90545196, 132.905451961, 133},
    {"Ba", 137.327, 137.905247, 138},
    {"La", 138.90547, 138.9063563, 139},
    {"Ce", 140.116, 139.9054431, 140},
    {"Pr", 140.90766, 140.9076576, 141},
    {"Nd", 144.242, 141.907729, 142},
    {"Pm", 144.9127559, 144.9127559, 145, false},  // no stable isotope
    {"Sm", 150.36, 151.9197397, 152},
    {"Eu", 151.964, 152.921238, 153},
    {"Gd", 157.249, 157.9241123, 158},
    {"Tb", 158.925354, 158.9253547, 159},
    {"Dy", 162.500, 163.9291819, 164},
    {"Ho", 164.930329, 164.9303288, 165},
    {"Er", 167.259, 165.9302995, 166},
    {"Tm", 168.934219, 168.9342179, 169},
    {"Yb", 173.045, 173.9388664, 174},
    {"Lu", 174.9668, 174.9407752, 175},
    {"Hf", 178.486, 179.946557, 180},
    {"Ta", 180.94788, 180.9479958, 181},
    {"W", 183.84, 183.95093092, 184},
    {"Re", 186.207, 186.9557501, 187},
    {"Os", 190.23, 191.961477, 192},
    {"Ir", 192.217, 192.9629216, 193},
    {"Pt", 195.084, 194.9647917, 195},
    {"Au", 196.966570, 196.96656879, 197},
    {"Hg", 200.592, 201.9706434, 202},
    {"Tl", 204.38, 204.9744278, 205},
    {"Pb", 207.2, 207.9766525, 208},
    {"Bi", 208.98040, 208.9803991, 209},
    {"Po", 208.9824308, 208.9824308, 209, false},  // no stable isotope
    {"At", 209.9871479, 209.9871479, 210, false},  // no stable isotope
    {"Rn", 222.0175782, 222.0175782, 222, false},  // no stable isotope
    {"Fr", 223.019736, 223.019736, 223, false},    // no stable isotope
    {"Ra", 226.0254103, 226.0254103, 226, false},  // no stable isotope
    {"Ac", 227.0277523, 227.0277523, 227, false},  // no stable isotope
    {"Th", 232.0377, 232.0380558, 232},
    {"Pa", 231.03588, 231.0358842, 231},
    {"U", 238.02891, 238.0507884, 238},
    {"Np", 237.0481736, 237.0481736, 237, false},
    {"Pu", 244.0642053, 244.0642053, 244, false},
    {"Am", 243.0613813, 243.0613813, 243, false},
    {"Cm", 247.0703541, 247.0703541, 247, false},
    {"Bk", 247.0703073, 247.0703073, 247, false},
    {"Cf", 251.0795886, 251.0795886, 251, false},
    {"Es", 252.08298, 252.08298, 252, false},
    {"Fm", 257.0951061, 257.0951061, 257, false},
    {"Md", 258.0984315, 258.0984315, 258, false},
    {"No", 259.10103, 259.10103, 259, false},
    {"Lr", 266.11983, 266.11983, 266, false},
    {"Rf", 267.12179, 267.12179, 267, false},
    {"Db", 268.12567, 268.12567, 268, false},
    {"Sg", 269.12863, 269.12863, 269, false},
    {"Bh", 270.13336, 270.13336, 270, false},
    {"Hs", 269.13375, 269.13375, 269, false},
    {"Mt", 278.15631, 278.15631, 278, false},
    {"Ds", 281.16451, 281.16451, 281, false},
    {"Rg", 282.16912, 282.16912, 282, false},
    {"Cn", 285.17712, 285.17712, 285, false},
    {"Nh", 286.18221, 286.18221, 286, false},
    {"Fl", 289.19042, 289.19042, 289, false},
    {"Mc", 290.19598, 290.19598, 290, false},
    {"Lv", 293.20449, 293.20449, 293, false},
    {"Ts", 294.21046, 294.21046, 294, false},
    {"Og", 294.21392, 294.21392, 294, false},
    {"D", 2.01410177784, 2.01410177784, 2},
    {"T", 3.01604928132, 3.01604928132, 3},
};

// A symbol is a capital and at most one small letter: its slot in a table
// of 26 x 27, worked out by the compiler, finds its element at once, as a
// jcamp run looks up every atom of every formula.
constexpr int kNoElement = -1;

constexpr int Slot(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > 2 || symbol[0] < 'A' || symbol[0] > 'Z') return -1;
  int second = 0;
  if (symbol.size() == 2) {
    if (symbol[1] < 'a' || symbol[1] > 'z') return -1;
    second = symbol[1] - 'a' + 1;
  }
  return (symbol[0] - 'A') * 27 + second;
}

constexpr auto kSlots = [] {
  std::array<int, 26 * 27> slots{};
  for (int& slot : slots) slot = kNoElement;
  for (std::size_t i = 0; i < std::size(kElements); ++i)
    slots[static_cast<std::size_t>(Slot(kElements[i].symbol))] = static_cast<int>(i);
  return slots;
}();

}  // namespace

const Element* FindElement(std::string_view symbol) {
  const int slot = Slot(symbol);
  if (slot < 0) return nullptr;
  const int index = kSlots[static_cast<std::size_t>(slot)];
  return index == kNoElement ? nullptr : &kElements[index];
}

}  // namespace tsca
