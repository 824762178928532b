// The line report: a tab-separated table, LF line ends, with a header row
// and one row for every line that was not exported (reason "polymer",
// "unspecified" or "no formula") and for every exported line a curator
// should look at again ("empty name", "empty registry number", "empty
// formula", "bytes dropped", "written as ASCII", "$$ in a field", "formula
// cut", "formulas disagree", "formula not understood", "no molecular
// weight", "no standard atomic weight", "charge of the metal unknown",
// "non-integral count", "not in Hill order", "registry number check digit",
// "registry number rebuilt", joined by commas, some with what they found in
// parentheses): the number of the line the record starts on, the reasons,
// its registry number and name trimmed, as the JCAMP-DX library writes
// them, and its formula as listed, trimmed. The header names hold no
// blanks, and no field can hold a tab or a line end (the readers keep
// none), so the file needs no quoting.
#ifndef TSCA_CONVERSION_LINE_REPORT_H_
#define TSCA_CONVERSION_LINE_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/platform/text_file.h"
#include "conversion/substance_record.h"

namespace tsca {

// How many exported lines had each of the report's reasons.
struct ReasonCounts {
  std::int64_t empty_name = 0;
  std::int64_t empty_registry_number = 0;
  std::int64_t empty_formula = 0;
  std::int64_t bytes_dropped = 0;
  std::int64_t written_as_ascii = 0;
  std::int64_t comment_mark = 0;  // "$$ in a field"
  std::int64_t formula_cut = 0;
  std::int64_t formulas_disagree = 0;
  // The first part of the formula, which ##MOLFORM holds, is not one
  // (conversion/chemistry/formula.h), or the formula lost a byte: no masses.
  std::int64_t formula_not_understood = 0;
  // Only where masses are written (--format jcamp): a formula of several
  // parts whose first part has its masses, but not the whole its weight (a
  // later part not understood, or without a standard atomic weight).
  std::int64_t no_molecular_weight = 0;
  // Only where masses are written: the first part holds an element IUPAC
  // gives no standard atomic weight (Tc, Po, Pu): no masses.
  std::int64_t no_standard_atomic_weight = 0;
  // Only where masses are written: a metal salt of an acid whose metal's
  // charge is not known, so that the whole has no weight.
  std::int64_t charge_of_the_metal_unknown = 0;
  // Only where masses are written: a decimal count ("Li1.5Mn2O4").
  std::int64_t non_integral_count = 0;
  std::int64_t not_in_hill_order = 0;
  std::int64_t registry_number_check_digit = 0;
  std::int64_t registry_number_rebuilt = 0;
};

// The reasons of lines not exported, as the report writes them.
inline constexpr char kPolymerReason[] = "polymer";
inline constexpr char kUnspecifiedReason[] = "unspecified";
inline constexpr char kNoFormulaReason[] = "no formula";

// A reason of an exported line: its words in the report, its name among
// the run's counts (--json, the page) and where it is counted.
struct ExportedLineReason {
  std::string_view words;
  std::string_view name;
  std::int64_t ReasonCounts::*count;
  // Whether it can only be where the library writes masses (jcamp).
  bool masses_only = false;
};

inline constexpr ExportedLineReason kEmptyName{"empty name", "empty_name",
                                               &ReasonCounts::empty_name};
inline constexpr ExportedLineReason kEmptyRegistryNumber{
    "empty registry number", "empty_registry_number", &ReasonCounts::empty_registry_number};
inline constexpr ExportedLineReason kEmptyFormula{"empty formula", "empty_formula",
                                                  &ReasonCounts::empty_formula};
inline constexpr ExportedLineReason kBytesDropped{"bytes dropped", "bytes_dropped",
                                                  &ReasonCounts::bytes_dropped};
inline constexpr ExportedLineReason kWrittenAsAscii{"written as ASCII", "written_as_ascii",
                                                    &ReasonCounts::written_as_ascii};
inline constexpr ExportedLineReason kFormulasDisagree{"formulas disagree", "formulas_disagree",
                                                      &ReasonCounts::formulas_disagree};
inline constexpr ExportedLineReason kRegistryNumberRebuilt{
    "registry number rebuilt", "registry_number_rebuilt", &ReasonCounts::registry_number_rebuilt};
inline constexpr ExportedLineReason kCommentMark{"$$ in a field", "comment_mark",
                                                 &ReasonCounts::comment_mark};
inline constexpr ExportedLineReason kFormulaCut{"formula cut", "formula_cut",
                                                &ReasonCounts::formula_cut};
inline constexpr ExportedLineReason kFormulaNotUnderstood{
    "formula not understood", "formula_not_understood", &ReasonCounts::formula_not_understood};
inline constexpr ExportedLineReason kNoMolecularWeight{"no molecular weight", "no_molecular_weight",
                                                       &ReasonCounts::no_molecular_weight, true};
inline constexpr ExportedLineReason kNoStandardAtomicWeight{
    "no standard atomic weight", "no_standard_atomic_weight",
    &ReasonCounts::no_standard_atomic_weight, true};
inline constexpr ExportedLineReason kChargeOfTheMetalUnknown{
    "charge of the metal unknown", "charge_of_the_metal_unknown",
    &ReasonCounts::charge_of_the_metal_unknown, true};
inline constexpr ExportedLineReason kNonIntegralCount{"non-integral count", "non_integral_count",
                                                      &ReasonCounts::non_integral_count, true};
inline constexpr ExportedLineReason kNotInHillOrder{"not in Hill order", "not_in_hill_order",
                                                    &ReasonCounts::not_in_hill_order};
inline constexpr ExportedLineReason kRegistryNumberCheckDigit{
    "registry number check digit", "registry_number_check_digit",
    &ReasonCounts::registry_number_check_digit};

// All of them, in the order a row names them.
inline constexpr ExportedLineReason kExportedLineReasons[] = {
    kEmptyName,
    kEmptyRegistryNumber,
    kEmptyFormula,
    kBytesDropped,
    kWrittenAsAscii,
    kCommentMark,
    kFormulaCut,
    kFormulasDisagree,
    kFormulaNotUnderstood,
    kNoMolecularWeight,
    kNoStandardAtomicWeight,
    kChargeOfTheMetalUnknown,
    kNonIntegralCount,
    kNotInHillOrder,
    kRegistryNumberCheckDigit,
    kRegistryNumberRebuilt,
};

// Whether `registry_number`, trimmed, has the form of a CAS number
// (N...N-NN-N) and a check digit that is not the weighted sum of its other
// digits (the last of them times 1, the one before times 2, ...) modulo 10.
bool WrongCheckDigit(std::string_view registry_number);

// What the conversion pass tells of each line: its reasons, counted, and
// written to a report where there is one.
class LineReport {
 public:
  static constexpr bool kWanted = true;

  // Writes the header row to `file`, when given (null: the reasons are only
  // counted). `masses` says whether the library writes masses, which only
  // then can be missing, and what the inventory says, whose bytes only then
  // are looked at. The first `kept_rows` rows are also appended to
  // `kept`, without the header, file or not. Throws IoFailure.
  LineReport(OutputFile* file, bool masses, std::size_t kept_rows = 0, std::string* kept = nullptr);

  // The record that starts on line `number` (1-based): `not_exported` is the reason
  // it was not exported, or null for an exported one, which gets a row only
  // when there is something to look at. Throws IoFailure.
  void Add(std::int64_t number, const char* not_exported, const SubstanceRecord& record);

  const ReasonCounts& counts() const { return counts_; }

 private:
  OutputFile* file_;
  bool masses_;
  std::size_t rows_to_keep_;
  std::string* kept_;
  ReasonCounts counts_;
};

// The pass's sink when neither a report nor the reasons' counts are asked
// for: it costs nothing, and the pass does not even prepare what it would be
// told.
struct NoLineReport {
  static constexpr bool kWanted = false;
  void Add(std::int64_t, const char*, const SubstanceRecord&) {}
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_LINE_REPORT_H_
