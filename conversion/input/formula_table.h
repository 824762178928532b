// Molecular formulas from a table the user has, for the agency's inventory
// table, which gives none: a CSV, semicolon- or tab-separated file keyed by
// registry number, as chemistry databases export them (the CompTox
// dashboard's CASRN and MOLECULAR_FORMULA, PubChem's CAS and MF), or an old
// labelled listing, whose RN: and MF: fields give them.
#ifndef TSCA_CONVERSION_INPUT_FORMULA_TABLE_H_
#define TSCA_CONVERSION_INPUT_FORMULA_TABLE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/platform/native_file.h"
#include "conversion/text/ascii_text.h"

namespace tsca {

class InputFile;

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

  // Reads the table at `path`, in UTF-8, Windows-1252 or UTF-16, its
  // separator found from its header (FindSeparator), or the labelled
  // listing there, read by the listing's own rules; rows without a
  // registry number or a formula are passed over, and rows of one number
  // whose formulas are the same, blanks aside, are one. Each entry takes 16
  // bytes and its formula's. Throws IoFailure, also for a table without
  // both columns, naming them, or whose header reads so by two separators.
  // A named pipe no program writes yet is waited for, `waiting` called
  // after a second of it.
  explicit FormulaTable(const std::string& path, const std::function<bool()>& waiting = {});

  // The formula listed for `registry_number`, in ASCII, or nothing; what
  // writing it in ASCII changed goes to `*changes`, and what a rule wrote
  // otherwise to `*notes` (AppendAscii): a formula that lost a byte has lost
  // what the masses need. Where rows of the number disagree, nothing,
  // and `*disagree` names two of their formulas ("A / B"), valid until the
  // next call. Marks the entry as matched.
  std::string_view Find(std::string_view registry_number, AsciiChanges* changes,
                        std::string_view* notes, std::string_view* disagree);

  // Entries no substance of the inventory matched.
  std::int64_t Unmatched() const;

  // The longest formula a row may give, in ASCII: no molecular formula of
  // a real substance comes near.
  static constexpr std::size_t kLongestFormula = 4095;

  // Registry numbers whose rows give formulas that disagree.
  std::int64_t Conflicting() const { return conflicting_; }

  // The file the table was read from, and its path.
  FileIdentity identity() const { return identity_; }
  const std::string& path() const { return path_; }

 public:
  // One row: its number, and where its formula lies in formulas_ and how
  // long it is, packed with its flags into one word, so that a row takes 16
  // bytes and its formula's however large the table: 48 bits of offset
  // reach 256 TiB, where 32 would stop at 4 GiB.
  struct Entry {
    std::uint64_t key;
    std::uint64_t offset : 48;
    std::uint64_t size : 12;
    std::uint64_t dropped : 1;
    std::uint64_t transliterated : 1;
    std::uint64_t matched : 1;
    std::uint64_t conflict : 1;
  };
  static_assert(sizeof(Entry) == 16);

 private:
  void Add(std::string_view registry_number, std::string_view formula);
  void ReadTable(InputFile& file, const std::string& path);
  void ReadListing(InputFile& file);
  std::string_view FormulaOf(const Entry& entry) const {
    return std::string_view(formulas_).substr(entry.offset, entry.size);
  }

  std::vector<Entry> entries_;
  std::string formulas_;
  std::string ascii_;
  std::string notes_;
  std::string disagree_;
  std::int64_t conflicting_ = 0;
  FileIdentity identity_;
  std::string path_;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_FORMULA_TABLE_H_
