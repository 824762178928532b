// The inventory as the agency publishes it today: a CSV table with a
// header row (ID,CASRN,casregno,UID,EXP,ChemName,DEF,UVCB,FLAG,ACTIVITY),
// one row a substance and no molecular formula, and the same table as a
// spreadsheet saves it again: separated by semicolons or tabs, in UTF-16
// (conversion/input/utf16_text.h), its registry numbers turned into dates. Its
// columns are found by their names, in any order, and those it does not
// know are passed over, so that a later edition with another column still
// reads.
#ifndef TSCA_CONVERSION_INPUT_INVENTORY_TABLE_H_
#define TSCA_CONVERSION_INPUT_INVENTORY_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/input/csv_reader.h"
#include "conversion/input/formula_table.h"
#include "conversion/platform/text_file.h"
#include "conversion/substance_record.h"

namespace tsca {

// The reasons of rows not exported, as the report writes them.
inline constexpr char kNoRegistryNumberReason[] = "no registry number";
inline constexpr char kTooFewFieldsReason[] = "too few fields";
inline constexpr char kTooManyFieldsReason[] = "too many fields";
inline constexpr char kUnclosedQuoteReason[] = "unclosed quote";
inline constexpr char kFieldTooLongReason[] = "field past 1 MiB";
inline constexpr char kHeaderRepeatedReason[] = "header repeated";
inline constexpr char kRegistryNumberNotValidReason[] = "registry number not valid";

// Whether `text` has the form of a registry number: two to seven digits, a
// dash, two digits, a dash and one digit.
bool IsRegistryNumber(std::string_view text);

// The registry number whose digits, without dashes, `digits` holds
// ("75092" as "75-09-2"), written into `out`; false, leaving `out` as it
// was, where `digits` is no such number or its check digit is wrong.
bool RegistryNumberFromDigits(std::string_view digits, std::string& out);

// Whether the data `file` starts with is such a table: its first line, less
// a UTF-8 byte-order mark, holds none of "RN:", "IN:" and "MF:" and reads
// as two or more fields, separated by commas, semicolons or tabs, one of
// them "CASRN" or "ChemName", or all of them names of columns. Reads
// nothing of the file away. Throws IoFailure.
bool StartsAnInventoryTable(InputFile& file);

// The inventory's edition, "MM/YYYY", as the agency names its table
// ("TSCAINV_122026.csv", in any folder), and as browsers and file managers
// name a second copy of it ("TSCAINV_122026 (1).csv",
// "TSCAINV_122026(2).csv", "TSCAINV_122026 - Copy.csv"): empty for any
// other name, and for a month that is no month.
std::string InventoryEdition(std::string_view file_name);

class InventoryTable {
 public:
  // Reads the header of the table in `file`, which `name` stands for in
  // messages, its separator found from it (FindSeparator). Throws IoFailure
  // when the table lacks the columns CASRN and ChemName, saying what it
  // holds (the agency's table of confidential substances, PMNACC_*.csv, is
  // one such), or when its header reads so by two separators.
  InventoryTable(InputFile& file, std::string_view name);

  // From now on each row's formula is looked up in `formulas` by its
  // registry number; the table stays the caller's.
  void JoinFormulas(FormulaTable* formulas) { formulas_ = formulas; }

  // The next row as a record, its registry number CASRN as written and its
  // name ChemName, both in ASCII (conversion/text/ascii_text.h), with no formula,
  // and what the columns ID, ACTIVITY, FLAG, UVCB, DEF, UID and EXP say
  // where the table has them; false at the end. Where CASRN is no registry
  // number (a spreadsheet made it a date) and casregno holds its digits
  // with a right check digit, the number is rebuilt from those. A row
  // without a registry number, with one that is none, that repeats the
  // header, or that is not whole (too few or too many fields, a quote not
  // closed at the end, a field past CsvReader::kMostFieldBytes) is not
  // exported. Throws IoFailure.
  template <bool kFull, bool kEvery>
  bool Next(SubstanceRecord& record) {
    return Read<kFull>(record);
  }

  // Every row stands for a substance: none is a line without labels.
  std::int64_t labelled() const { return rows_; }
  // The line of the file the last row starts on.
  std::int64_t line() const { return csv_.line(); }

 private:
  // With kFull, what the inventory says too, and whether any field was
  // written otherwise than it stood.
  template <bool kFull>
  bool Read(SubstanceRecord& record);
  void Join(SubstanceRecord& record);

  CsvReader csv_;
  FormulaTable* formulas_ = nullptr;
  std::size_t columns_ = 0;
  std::size_t registry_number_ = 0;
  std::size_t name_ = 0;
  // The columns of what the inventory says; kAbsent where the table has none.
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
  std::size_t id_ = kAbsent, activity_ = kAbsent, flag_ = kAbsent, uvcb_ = kAbsent;
  std::size_t definition_ = kAbsent, digits_ = kAbsent, uid_ = kAbsent, expiry_ = kAbsent;
  std::string registry_number_text_, name_text_, id_text_, activity_text_, flag_text_;
  std::string uvcb_text_, definition_text_, uid_text_, expiry_text_, rebuilt_text_;
  std::string notes_, says_notes_;
  std::int64_t rows_ = 0;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_INVENTORY_TABLE_H_
