/*
 * Builds each line's row of the line report and counts the reasons of exported lines. Add either
 * takes a not-exported reason as given, without counting it, or runs a fixed series of checks over
 * the record. Each check adds its words and bumps its ReasonCounts field through the reason's
 * member pointer. A row goes to the file, to the kept text, to both or to neither; the counts of
 * exported lines are updated regardless.
 */
#include "conversion/line_report.h"

#include <string>

#include "conversion/chemistry/formula.h"
#include "conversion/chemistry/whole_formula.h"
#include "conversion/text/field_text.h"

namespace tsca {
namespace {

bool HoldsCommentMark(const LibraryEntry& entry) {
  for (std::string_view field : {entry.registry_number, entry.name, entry.formula})
    if (field.find("$$") != std::string_view::npos) return true;
  return false;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

}  // namespace

// Only the N...N-NN-N form is judged; anything else is not called wrong. For "50-00-0" the digits
// 5000 get weights 4, 3, 2, 1, summing to 20, and 20 % 10 = 0 matches the last digit.
bool WrongCheckDigit(std::string_view registry_number) {
  const std::string_view number = Trim(registry_number);
  const std::size_t first = number.find('-');
  if (first == std::string_view::npos || number.size() != first + 5 || number[first + 3] != '-' ||
      !AllDigits(number.substr(0, first)) || !AllDigits(number.substr(first + 1, 2)) ||
      !AllDigits(number.substr(first + 4)))
    return false;
  const std::string digits =
      std::string(number.substr(0, first)) + std::string(number.substr(first + 1, 2));
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i)
    sum += static_cast<int>(digits.size() - i) * (digits[i] - '0');
  return sum % 10 != number.back() - '0';
}

LineReport::LineReport(OutputFile* file, bool masses, std::size_t kept_rows, std::string* kept)
    : file_(file), masses_(masses), rows_to_keep_(kept ? kept_rows : 0), kept_(kept) {
  if (file_) file_->Write("line\treason\tregistry_number\tname\tformula\n");
}

void LineReport::Add(std::int64_t number, const char* not_exported, const SubstanceRecord& record) {
  const LibraryEntry& entry = record.entry;
  const std::string_view listed = record.listed;
  std::string reasons;
  if (not_exported) {
    reasons = not_exported;
  } else {
    // The checks below call add in the order of kExportedLineReasons; the else-if chain adds at
    // most one of its four.
    auto add = [&reasons, this](const ExportedLineReason& reason, std::string_view detail = {}) {
      if (!reasons.empty()) reasons += ',';
      reasons += reason.words;
      if (!detail.empty()) {
        reasons += " (";
        reasons += detail;
        reasons += ')';
      }
      ++(counts_.*reason.count);
    };
    if (Trim(entry.name).empty()) add(kEmptyName);
    if (Trim(entry.registry_number).empty()) add(kEmptyRegistryNumber);
    // The inventory's table gives no formula: none is missing there.
    if (record.formula_known && Trim(entry.formula).empty()) add(kEmptyFormula);
    // What the inventory says is looked at only where the library writes it.
    if (record.bytes_dropped || (masses_ && record.says_dropped)) add(kBytesDropped);
    if (record.written_as_ascii || (masses_ && record.says_as_ascii)) {
      // The record's own notes come first, then what the inventory says, joined by "; ".
      std::string notes(record.written_as_ascii ? record.ascii_notes : std::string_view());
      if (masses_ && record.says_as_ascii && !record.says_ascii_notes.empty())
        notes += (notes.empty() ? "" : "; ") + std::string(record.says_ascii_notes);
      add(kWrittenAsAscii, notes);
    }
    if (HoldsCommentMark(entry)) add(kCommentMark);
    const FormulaReading formula = record.formula_known ? ReadFormula(listed) : FormulaReading{};
    // A formula that lost bytes is treated as not understood even when it reads.
    const bool understood = formula.understood && !record.formula_lost_bytes;
    // jcamp holds a formula with a decimal count whole.
    if (entry.result == ExportResult::ExportedComplex && !(masses_ && formula.non_integral))
      add(kFormulaCut);
    if (!record.formulas_disagree.empty()) add(kFormulasDisagree, record.formulas_disagree);
    if (record.formula_known) {
      if (!understood) {
        add(kFormulaNotUnderstood);
      } else if (masses_ && !formula.standard_weights) {
        add(kNoStandardAtomicWeight);
      } else if (masses_ && formula.several_parts && !formula.whole_weight) {
        add(kNoMolecularWeight);
      } else if (masses_ && formula.several_parts &&
                 ReadWholeFormula(listed, Trim(entry.name), *formula.whole_weight).charge_unknown) {
        add(kChargeOfTheMetalUnknown);
      }
      if (masses_ && understood && formula.non_integral) add(kNonIntegralCount);
      if (understood && !formula.hill_order) add(kNotInHillOrder);
    }
    if (WrongCheckDigit(entry.registry_number)) add(kRegistryNumberCheckDigit);
    if (!record.registry_number_held.empty())
      add(kRegistryNumberRebuilt, "CASRN held " + std::string(record.registry_number_held));
    // An exported line with nothing to look at gets no row.
    if (reasons.empty()) return;
  }
  // The counts are already updated; only the row is left to build.
  if (!file_ && rows_to_keep_ == 0) return;
  const std::string line_number = std::to_string(number);
  const std::string_view row[] = {
      line_number,      "\t", reasons, "\t", Trim(entry.registry_number), "\t",
      Trim(entry.name), "\t", listed,  "\n"};
  if (file_)
    for (std::string_view part : row) file_->Write(part);
  // Kept rows are counted down, so only the first kept_rows rows are appended.
  if (rows_to_keep_ > 0) {
    --rows_to_keep_;
    for (std::string_view part : row) kept_->append(part);
  }
}

}  // namespace tsca
