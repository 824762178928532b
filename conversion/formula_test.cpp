#include "conversion/formula.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsca {
namespace {

TEST(FormulaTest, MassesOfWhatTheListingWrites) {
  // Worked out by hand from the element table's values: weights to three
  // decimals, exact masses to five, as the library writes them.
  const struct {
    const char* formula;
    double average;
    double exact;
    std::int64_t nominal;
  } kCases[] = {
      {"CH2O", 30.026, 30.01056, 30},
      {"C8H10N4O2", 194.194, 194.08038, 194},
      {"ClNa", 58.440, 57.95862, 58},
      {"Cl2Pt", 265.984, 264.90250, 265},
      {"UF6", 352.019, 352.04121, 352},
      // Without a stable isotope: the longest-lived one for all three.
      {"Tc", 96.906, 96.90637, 97},
      // Water of hydration simply adds.
      {"CuO4S.5H2O", 249.677, 248.93415, 249},
      {"C2H6O.H2O", 64.084, 64.05243, 64},
      {"2H2O", 36.030, 36.02113, 36},
  };
  for (const auto& c : kCases) {
    const FormulaReading reading = ReadFormula(c.formula);
    ASSERT_TRUE(reading.understood) << c.formula;
    const std::optional<FormulaMasses>& masses = reading.masses;
    ASSERT_TRUE(masses) << c.formula;
    EXPECT_LT(std::abs(masses->average - c.average), 0.0005) << c.formula;
    EXPECT_LT(std::abs(masses->exact - c.exact), 0.000005) << c.formula;
    EXPECT_EQ(masses->nominal, c.nominal) << c.formula;
  }
}

TEST(FormulaTest, SaltsHaveNoMassesOfTheirOwn) {
  // Nor has a second part that only looks like water: peroxide, HO, H3O.
  for (const char* formula :
       {"C2H4O2.Na", "C6H8O7.3Na", "CuO4S.5H2O.Na", "H2O.C2H6O", "CuO4S.H2O.H2O", "CuO4S.H2O2",
        "CuO4S.2H2O2", "CuO4S.HO", "CuO4S.H3O", "CuO4S.H2S"}) {
    const FormulaReading reading = ReadFormula(formula);
    EXPECT_TRUE(reading.understood) << formula;
    EXPECT_FALSE(reading.masses) << formula;
  }
}

TEST(FormulaTest, AnythingElseIsNotUnderstood) {
  for (const char* formula : {"", ".", "C2H4O2.", ".Na", "c2H4", "Xx2", "C(H3)2", "C2 H4", "C0",
                              "0H2O", "5", "CH2O x", "Unspecified", "C1234567", "(C2H4)x"}) {
    EXPECT_FALSE(ReadFormula(formula).understood) << formula;
  }
}

}  // namespace
}  // namespace tsca
