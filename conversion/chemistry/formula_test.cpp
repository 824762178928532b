#include "conversion/chemistry/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tsca {
namespace {

TEST(FormulaTest, MassesOfTheFirstPart) {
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
      {"ThO2", 264.036, 264.02789, 264},
      // Deuterium and tritium, as CAS writes them.
      {"D2O", 20.027, 20.02312, 20},
      {"T2O", 22.031, 22.02701, 22},
      {"CDCl3", 120.375, 118.92066, 119},
      // A hydrate's, a salt's: the part ##MOLFORM holds.
      {"CuO4S.5H2O", 159.602, 158.88133, 159},
      {"C2H6O.H2O", 46.069, 46.04186, 46},
      {"C2H4O2.Na", 60.052, 60.02113, 60},
      {"C2H4O2.xNa", 60.052, 60.02113, 60},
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

TEST(FormulaTest, WholeWeightOfSeveralParts) {
  const struct {
    const char* formula;
    double whole;  // 0: none
  } kCases[] = {
      {"CuO4S.5H2O", 249.677},
      {"C2H4O2.Na", 83.04177},
      {"C6H8O7.3Na", 261.09231},
      // Peroxide is no water, and weighs what it is.
      {"CuO4S.H2O2", 193.616},
      {"CaO4S.1/2H2O", 145.1415},
      {"CaO4S.3/2H2O", 163.1565},
      {"CuO4S.5H2O.Na", 272.66677},
      {"CH2O", 0},
      // A later part not understood, or of an element without a standard
      // weight: the first part keeps its masses, the whole has none.
      {"C2H4O2.xNa", 0},
      {"C2H4O2.1/0Na", 0},
      {"C2H4O2.Tc", 0},
      {"C2H4O2.", 0},
      {"U.1000000U1000000", 0},
  };
  for (const auto& c : kCases) {
    const FormulaReading reading = ReadFormula(c.formula);
    EXPECT_TRUE(reading.masses) << c.formula;
    EXPECT_EQ(reading.several_parts, std::string(c.formula).find('.') != std::string::npos);
    if (c.whole == 0) {
      EXPECT_FALSE(reading.whole_weight) << c.formula;
    } else {
      ASSERT_TRUE(reading.whole_weight) << c.formula;
      EXPECT_LT(std::abs(*reading.whole_weight - c.whole), 0.0005) << c.formula;
    }
  }
}

TEST(FormulaTest, NoStandardWeightNoMasses) {
  for (const char* formula : {"Tc", "O4Tc.K", "Pu", "PoO2", "CmO2", "RaCl2", "Og"}) {
    const FormulaReading reading = ReadFormula(formula);
    EXPECT_TRUE(reading.understood) << formula;
    EXPECT_FALSE(reading.standard_weights) << formula;
    EXPECT_FALSE(reading.masses) << formula;
    EXPECT_FALSE(reading.whole_weight) << formula;
  }
  // Thorium, protactinium, uranium and bismuth have standard weights.
  for (const char* formula : {"ThO2", "Pa", "UF6", "Bi2O3"})
    EXPECT_TRUE(ReadFormula(formula).masses) << formula;
}

TEST(FormulaTest, ACountUpToTheBoundIsUnderstood) {
  const FormulaReading at_the_bound = ReadFormula("C1000000");
  EXPECT_TRUE(at_the_bound.understood);
  ASSERT_TRUE(at_the_bound.masses);
  EXPECT_EQ(at_the_bound.masses->nominal, 12000000);
  EXPECT_FALSE(ReadFormula("C1000001").understood);
  EXPECT_FALSE(ReadFormula("C1000001").masses);
}

TEST(FormulaTest, AnythingElseIsNotUnderstood) {
  std::string past_the_bound;
  for (int i = 0; i < 1001; ++i) past_the_bound += "C1000000";
  for (const std::string& formula : std::initializer_list<std::string>{
           "", ".", ".Na", "c2H4", "Xx2", "C(H3)2", "C2 H4", "C0", "0H2O", "5", "CH2O x",
           "Unspecified", "C1234567", "(C2H4)x", "1/2H2O", past_the_bound,
           // An isotope's mass number is never a multiplier.
           "13CH4", "18O2", "137Cs", "235U", "3He", "99Tc", "2H2O", "1000000U1000000", "[13C]H4"}) {
    const FormulaReading reading = ReadFormula(formula);
    EXPECT_FALSE(reading.understood) << formula;
    EXPECT_FALSE(reading.masses) << formula;
    EXPECT_FALSE(reading.whole_weight) << formula;
  }
}

}  // namespace
}  // namespace tsca

namespace tsca {
namespace {

TEST(FormulaTest, DecimalCountsBlanksAndHillOrder) {
  const struct {
    const char* formula;
    bool non_integral;
    bool several_parts;
    bool hill;
    double weight;  // the whole's where non-integral, else the first part's
  } kCases[] = {
      {"Li1.5Mn2O4", true, false, true, 1.5 * 6.94 + 2 * 54.938043 + 4 * 15.999},
      {"O1.98Ti", true, false, true, 1.98 * 15.999 + 47.867},
      {"TiO1.98", true, false, false, 1.98 * 15.999 + 47.867},
      // A written count of 1 before another symbol, or a count of 10 before a
      // dot, is no decimal count.
      {"H1O4S", false, false, true, 1.008 + 4 * 15.999 + 32.06},
      {"C10.5H2O", false, true, true, 10 * 12.011},
      {"CaCl2.2H2O", false, true, true, 40.078 + 2 * 35.45},
      // Blanks around a dot change nothing.
      {"CuO4S .5H2O", false, true, true, 159.602},
      {"CuO4S. 5H2O", false, true, true, 159.602},
      // Out of Hill order, the masses kept.
      {"CUSO4", false, false, false, 12.011 + 238.02891 + 32.06 + 4 * 15.999},
      {"CH3COOH", false, false, false, 2 * 12.011 + 4 * 1.008 + 2 * 15.999},
      {"CDCl3", false, false, true, 120.375},
      {"ClH.C5H11NO2", false, true, true, 36.458},
  };
  for (const auto& c : kCases) {
    const FormulaReading reading = ReadFormula(c.formula);
    ASSERT_TRUE(reading.understood) << c.formula;
    EXPECT_EQ(reading.non_integral, c.non_integral) << c.formula;
    EXPECT_EQ(reading.several_parts, c.several_parts) << c.formula;
    EXPECT_EQ(reading.hill_order, c.hill) << c.formula;
    if (c.non_integral) {
      EXPECT_FALSE(reading.masses) << c.formula;
      ASSERT_TRUE(reading.whole_weight) << c.formula;
      EXPECT_LT(std::abs(*reading.whole_weight - c.weight), 0.0005) << c.formula;
    } else {
      ASSERT_TRUE(reading.masses) << c.formula;
      EXPECT_LT(std::abs(reading.masses->average - c.weight), 0.0005) << c.formula;
    }
  }
}

}  // namespace
}  // namespace tsca
