// Molecular formulas from a table the user has, for the agency's inventory
// table, which gives none: a CSV or tab-separated file keyed by registry
// number, as chemistry databases export them (the CompTox dashboard's
// CASRN and MOLECULAR_FORMULA, PubChem's CAS and MF).
#ifndef TSCA_CONVERSION_FORMULA_TABLE_H_
#define TSCA_CONVERSION_FORMULA_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsca {

// The registry number's digits without leading zeros, as a number: "50-00-0",
// "50000" and "0000050-00-0" are one; 0 for text that is no such number.
std::uint64_t RegistryNumberKey(std::string_view registry_number);

class FormulaTable {
 public:
  // The column names a registry number and a formula are found by, in
  // either case: CASRN, CAS, CAS_RN, CAS RN, CAS-RN, CAS Number, CAS_NUMBER,
  // CASNo, CAS_NO; MOLECULAR_FORMULA, Molecular Formula, MolecularFormula,
  // Formula, MF.
  static std::vector<std::string_view> RegistryNumberColumns();
  static std::vector<std::string_view> FormulaColumns();

  // Reads the table at `path`: tab-separated where its header holds a tab,
  // CSV otherwise; rows without a registry number or a formula are passed
  // over, and of two rows for one number the first counts. Each entry takes
  // 16 bytes and its formula's. Throws IoFailure, also for a table without
  // both columns, naming them.
  explicit FormulaTable(const std::string& path);

  // The formula listed for `registry_number`, in ASCII, or nothing; a
  // formula that had to be written otherwise (`*lost_bytes`) has lost what
  // the masses need. Marks the entry as matched.
  std::string_view Find(std::string_view registry_number, bool* lost_bytes);

  // Entries no substance of the inventory matched.
  std::int64_t Unmatched() const;

 private:
  struct Entry {
    std::uint64_t key;
    std::uint32_t offset;
    std::uint16_t size;
    bool lost_bytes;
    bool matched;
  };
  std::vector<Entry> entries_;
  std::string formulas_;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_FORMULA_TABLE_H_
