// The table of formulas by registry number: its rows as the join finds them.
#include "conversion/input/formula_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/test_support.h"
#include "conversion/text/ascii_text.h"

namespace tsca {
namespace {

// What Find gives for each number, "-" for nothing, "A / B" where rows
// disagree; then how many entries no number matched.
std::string Joined(const std::string& table, const std::vector<std::string>& numbers) {
  testing::ScratchFolder folder;
  testing::WriteFile("f.csv", table);
  FormulaTable formulas("f.csv");
  std::string joined;
  for (const std::string& number : numbers) {
    AsciiChanges changes;
    std::string_view notes, disagree;
    const std::string_view found = formulas.Find(number, &changes, &notes, &disagree);
    joined += (disagree.empty() ? (found.empty() ? std::string("-") : std::string(found))
                                : std::string(disagree)) +
              ";";
  }
  return joined + " unmatched " + std::to_string(formulas.Unmatched());
}

TEST(FormulaTableTest, RowsAsTheJoinFindsThem) {
  const struct {
    const char* what;
    std::string table;
    std::vector<std::string> numbers;
    std::string joined;
  } kCases[] = {
      {"one row", "CASRN,MF\n50-00-0,CH2O\n7732-18-5,H2O\n", {"50-00-0"}, "CH2O; unmatched 1"},
      // Every row of a number it matches is matched, not the first alone.
      {"a number twice, one formula",
       "CASRN,MF\n50-00-0,CH2O\n50-00-0, CH2O \n",
       {"50-00-0"},
       "CH2O; unmatched 0"},
      {"a number twice, two formulas",
       "CASRN,MF\n50-00-0,CH2O\n50-00-0,CH4O\n",
       {"50-00-0"},
       "CH2O / CH4O; unmatched 0"},
      {"a number no row has", "CASRN,MF\n50-00-0,CH2O\n", {"64-17-5"}, "-; unmatched 1"},
      {"rows without a number or formula are passed over",
       "CASRN,MF\n,CH2O\n50-00-0,\n",
       {"50-00-0"},
       "-; unmatched 0"},
      {"the listing's own fields",
       "RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV: N\n",
       {"50-00-0"},
       "CH2O; unmatched 0"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Joined(c.table, c.numbers), c.joined) << c.what;
}

// A table past 4 GiB of formulas, without the memory: the positions a row
// keeps are not cut at 32 bits.
TEST(FormulaTableTest, RowsKeepPositionsPastFourGibibytes) {
  for (const std::uint64_t offset :
       {std::uint64_t{0}, (std::uint64_t{1} << 32) + 5, (std::uint64_t{1} << 47) + 3}) {
    FormulaTable::Entry entry{50000, offset, FormulaTable::kLongestFormula, true, false,
                              true,  false};
    EXPECT_EQ(entry.offset, offset);
    EXPECT_EQ(entry.size, FormulaTable::kLongestFormula);
    EXPECT_TRUE(entry.dropped && entry.matched && !entry.transliterated && !entry.conflict);
  }
}

}  // namespace
}  // namespace tsca
