/*
 * Reads the agency's inventory table row by row into SubstanceRecord values, joining formulas from
 * a FormulaTable when one is set. The constructor picks the separator by how many of CASRN and
 * ChemName each one splits out of the first line, reads the header, requires each of the two
 * exactly once, notes where the optional columns stand, and limits later rows to one field past
 * the header. Read<kFull> then turns each record into a substance, sorting out malformed rows
 * before it checks the registry number. Free helpers recognise a table's first line, registry
 * numbers and the file's edition.
 */
#include "conversion/input/inventory_table.h"

#include <optional>
#include <tuple>
#include <vector>

#include "conversion/input/line_reader.h"
#include "conversion/platform/io_failure.h"
#include "conversion/text/ascii_text.h"
#include "conversion/text/field_text.h"

namespace tsca {
namespace {

constexpr std::string_view kRegistryNumberColumn = "CASRN";
// More columns than any table of the inventory has: the header keeps no more.
constexpr std::size_t kMostColumns = 1024;
constexpr std::string_view kNameColumn = "ChemName";

// Matches trimmed cells exactly and with case, unlike the formula table's names, and gives the
// first such column.
std::optional<std::size_t> Column(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (Trim(header[i]) == name) return i;
  return std::nullopt;
}

// A column's name as tables have them: letters, digits and a few signs.
bool ColumnName(std::string_view field) {
  // Allows up to 64 bytes of ASCII letters, digits, blank, _ - . # and /; a cell such as "Name
  // (EN)" fails on its brackets.
  const std::string_view name = Trim(field);
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == ' ' || c == '-' || c == '.' || c == '#' || c == '/'))
      return false;
  return true;
}

int InventoryColumns(const std::vector<std::string>& fields) {
  return Column(fields, kRegistryNumberColumn).has_value() +
         Column(fields, kNameColumn).has_value();
}

// Runs in the constructor's initializer list, so the reader is built with the chosen separator;
// zero means two separators read the header equally, and the table is refused.
char HeaderSeparator(InputFile& file, std::string_view name) {
  const char separator = FindSeparator(FirstLine(file.Available()), InventoryColumns);
  if (separator == 0) throw IoFailure(FailureReason::kTableSeparators, std::string(name));
  return separator;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

}  // namespace

// Checks the shape alone, 2 to 7 digits, a hyphen, 2 digits, a hyphen and 1 digit, not the check
// digit, and expects trimmed text. "50-00-0" is 7 bytes with hyphens at end[-5] and end[-2], and
// the loop checks the first size - 5 bytes; the unsigned cast makes bytes below '0' wrap above 9.
bool IsRegistryNumber(std::string_view text) {
  const std::size_t size = text.size();
  if (size < 7 || size > 12) return false;
  const char* const end = text.data() + size;
  auto digit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  if (end[-2] != '-' || end[-5] != '-' || !digit(end[-1]) || !digit(end[-3]) || !digit(end[-4]))
    return false;
  for (std::size_t i = 0; i + 5 < size; ++i)
    if (!digit(text[i])) return false;
  return true;
}

// Leading zeros go, then 5 to 10 digits must remain, matching the 7 to 12 bytes IsRegistryNumber
// takes. Digits before the last weigh 1 from the right upward, and their sum modulo 10 must equal
// the last: for "50000", 5 times 4 gives 20, so 0, and out becomes "50-00-0".
bool RegistryNumberFromDigits(std::string_view digits, std::string& out) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() < 5 || digits.size() > 10 || !AllDigits(digits)) return false;
  int sum = 0;
  for (std::size_t i = 0; i + 1 < digits.size(); ++i)
    sum += static_cast<int>(digits.size() - 1 - i) * (digits[i] - '0');
  if (sum % 10 != digits.back() - '0') return false;
  out.assign(digits.substr(0, digits.size() - 3));
  out += '-';
  out += digits.substr(digits.size() - 3, 2);
  out += '-';
  out += digits.back();
  return true;
}

// Refuses a line with a listing label; accepts an ambiguous header, so that the constructor throws
// the separator failure; accepts the chosen split when it has at least two fields and a known
// column; else accepts any separator's split into two or more fields that all look like column
// names. Otherwise false.
bool StartsAnInventoryTable(InputFile& file) {
  const std::string_view line = FirstLine(file.Available());
  if (HoldsAListingLabel(line)) return false;
  const char separator = FindSeparator(line, InventoryColumns);
  // A header ambiguous between two separators is the table's to refuse.
  if (separator == 0) return true;
  const std::vector<std::string> fields = SplitCsvLine(line, separator);
  if (fields.size() >= 2 && InventoryColumns(fields) > 0) return true;
  // A header of other columns is a table too, to be refused by name rather
  // than converted into an empty library.
  for (char other : kTableSeparators) {
    const std::vector<std::string> others = SplitCsvLine(line, other);
    if (others.size() < 2) continue;
    bool names = true;
    for (const std::string& field : others) names = names && ColumnName(field);
    if (names) return true;
  }
  return false;
}

InventoryTable::InventoryTable(InputFile& file, std::string_view name)
    : csv_(file, HeaderSeparator(file, name)) {
  std::vector<std::string> header;
  csv_.KeepAtMost(kMostColumns);
  // An empty file yields no header, so both columns are missing and the failure lists no names.
  if (csv_.Next())
    for (std::size_t i = 0; i < csv_.size(); ++i) header.emplace_back(csv_.field(i));
  const std::optional<std::size_t> registry_number = Column(header, kRegistryNumberColumn);
  const std::optional<std::size_t> chemical_name = Column(header, kNameColumn);
  if (!registry_number || !chemical_name) {
    std::vector<std::string> columns;
    for (const std::string& field : header) {
      std::string column;
      // Cell names go into the failure in ASCII, cut to 40 bytes.
      AppendAscii(Trim(field), column);
      columns.push_back(column.substr(0, 40));
    }
    throw IoFailure(FailureReason::kTableWithoutColumns, std::string(name), {BoundedList(columns)});
  }
  // Two columns of one name: which the reader took would be a guess.
  for (std::string_view column : {kRegistryNumberColumn, kNameColumn}) {
    std::vector<std::string> places;
    for (std::size_t i = 0; i < header.size(); ++i)
      if (Trim(header[i]) == column) places.push_back(std::to_string(i + 1));
    if (places.size() > 1)
      throw IoFailure(FailureReason::kTableTwoColumns, std::string(name),
                      {std::to_string(places.size()), std::string(column), BoundedList(places)});
  }
  columns_ = header.size();
  // A row keeps one field more than the header has: enough to know it has
  // too many.
  csv_.KeepAtMost(columns_ + 1);
  registry_number_ = *registry_number;
  name_ = *chemical_name;
  id_ = Column(header, "ID").value_or(kAbsent);
  activity_ = Column(header, "ACTIVITY").value_or(kAbsent);
  flag_ = Column(header, "FLAG").value_or(kAbsent);
  uvcb_ = Column(header, "UVCB").value_or(kAbsent);
  definition_ = Column(header, "DEF").value_or(kAbsent);
  digits_ = Column(header, "casregno").value_or(kAbsent);
  uid_ = Column(header, "UID").value_or(kAbsent);
  expiry_ = Column(header, "EXP").value_or(kAbsent);
}

// The formula the user's table gives, sorted as a listing's line would be:
// a polymer ("(" first), "Unspecified", or a formula cut at its first ".".
void InventoryTable::Join(SubstanceRecord& record) {
  // Find also fills record.formulas_disagree; where rows disagree or none matches, the formula is
  // empty and the record keeps formula_known false.
  AsciiChanges changes;
  std::string_view notes;
  const std::string_view formula = Trim(
      formulas_->Find(record.entry.registry_number, &changes, &notes, &record.formulas_disagree));
  if (formula.empty()) return;
  if (!notes.empty()) {
    // Formula notes follow whatever notes notes_ already holds for this row, "; " between.
    notes_ += notes_.empty() ? "" : "; ";
    notes_ += notes;
    record.ascii_notes = notes_;
  }
  using Kind = SubstanceRecord::Kind;
  record.formula_known = true;
  record.listed = formula;
  record.formula_lost_bytes = changes.dropped;
  record.bytes_dropped = record.bytes_dropped || changes.dropped;
  record.written_as_ascii = record.written_as_ascii || changes.transliterated;
  if (formula.front() == '(') {
    record.kind = Kind::kPolymer;
  } else if (formula.find("Unspecified") != std::string_view::npos) {
    record.kind = Kind::kUnspecified;
  }
  // A formula like "C2H6O.ClH" keeps "C2H6O" and is ExportedComplex; without a dot, substr keeps
  // all of it.
  const std::size_t dot = formula.find('.');
  record.entry.formula = formula.substr(0, dot);
  record.entry.result =
      dot == std::string_view::npos ? ExportResult::Exported : ExportResult::ExportedComplex;
}

std::string InventoryEdition(std::string_view file_name) {
  // Takes the base name after the last / or \, upper-cased in ASCII, and gives "MM/YYYY" from
  // TSCAINV_MMYYYY.CSV or a copy's name, or nothing. 18 bytes is the shortest name: 8 of prefix, 6
  // digits and .CSV.
  const std::size_t slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  std::string name;
  for (char c : file_name) name += upper(c);
  // TSCAINV_MMYYYY.CSV, or a copy's name: TSCAINV_MMYYYY then " (N)",
  // "(N)", " - COPY" or " - COPY (N)", then .CSV.
  if (name.size() < 18 || name.compare(0, 8, "TSCAINV_") != 0 ||
      name.compare(name.size() - 4, 4, ".CSV") != 0)
    return {};
  for (std::size_t i = 8; i < 14; ++i)
    if (name[i] < '0' || name[i] > '9') return {};
  // The suffix between the digits and .CSV: " - COPY" and then one blank are stripped, and what is
  // left must be empty or a bracketed number, so " (2)", "(2)" and " - COPY (2)" pass and " (x)"
  // does not.
  std::string_view copy = std::string_view(name).substr(14, name.size() - 18);
  if (copy.substr(0, 7) == " - COPY") copy.remove_prefix(7);
  if (copy.substr(0, 1) == " ") copy.remove_prefix(1);
  if (!copy.empty() && !(copy.size() >= 3 && copy.front() == '(' && copy.back() == ')' &&
                         AllDigits(copy.substr(1, copy.size() - 2))))
    return {};
  // " (1)" alone, or " - COPY" with or without its number; never a blank
  // alone.
  if (copy.empty() && name.size() != 18 && name.compare(14, 7, " - COPY") != 0) return {};
  const int month = (name[8] - '0') * 10 + (name[9] - '0');
  if (month < 1 || month > 12) return {};
  return name.substr(8, 2) + "/" + name.substr(10, 4);
}

template <bool kFull>
bool InventoryTable::Read(SubstanceRecord& record) {
  // With kFull the reader keeps line numbers and the descriptive columns are read; without it only
  // the number and name are. rows_ counts every record, malformed ones included.
  if (!csv_.template Next<kFull>()) return false;
  ++rows_;
  using Kind = SubstanceRecord::Kind;
  record = SubstanceRecord{};
  record.formula_known = false;
  AsciiChanges written;
  std::string* notes = nullptr;
  if constexpr (kFull) {
    notes_.clear();
    notes = &notes_;
  }
  if (registry_number_ < csv_.size())
    record.entry.registry_number =
        AsciiView(csv_.field(registry_number_), registry_number_text_, written, notes);
  if (name_ < csv_.size())
    record.entry.name = AsciiView(csv_.field(name_), name_text_, written, notes);
  // What the inventory says, where the row has it, for the report and the
  // standard library alone.
  if constexpr (kFull) {
    AsciiChanges says;
    says_notes_.clear();
    // Each column writes into its own member string, reused from row to row; UVCB has no view and
    // only sets record.uvcb when its trimmed value is exactly "UVCB".
    for (auto [column, text, view] :
         {std::tuple{id_, &id_text_, &record.id},
          std::tuple{activity_, &activity_text_, &record.activity},
          std::tuple{flag_, &flag_text_, &record.flag},
          std::tuple{uvcb_, &uvcb_text_, static_cast<std::string_view*>(nullptr)},
          std::tuple{definition_, &definition_text_, &record.definition},
          std::tuple{uid_, &uid_text_, &record.uid},
          std::tuple{expiry_, &expiry_text_, &record.expiry}}) {
      std::string_view value;
      if (column < csv_.size())
        value = Trim(AsciiView(Trim(csv_.field(column)), *text, says, &says_notes_));
      if (view) *view = value;
      if (!view) record.uvcb = value == "UVCB";
    }
    record.ascii_notes = notes_;
    record.says_ascii_notes = says_notes_;
    record.says_dropped = says.dropped;
    record.says_as_ascii = says.transliterated;
  }
  record.bytes_dropped = written.dropped;
  record.written_as_ascii = written.transliterated;
  record.entry.result = ExportResult::Exported;
  const std::string_view registry_number = Trim(record.entry.registry_number);
  // The checks run in this order and only the first that holds sets the reason: quoting, field
  // size, a repeated header line (its number cell reading CASRN), too few or too many fields, and
  // last the number itself.
  if (csv_.unclosed()) {
    record.kind = Kind::kMalformed;
    record.reason = kUnclosedQuoteReason;
  } else if (csv_.too_long()) {
    record.kind = Kind::kMalformed;
    record.reason = kFieldTooLongReason;
  } else if (registry_number == kRegistryNumberColumn) {
    record.kind = Kind::kMalformed;
    record.reason = kHeaderRepeatedReason;
  } else if (csv_.size() < columns_) {
    record.kind = Kind::kMalformed;
    record.reason = kTooFewFieldsReason;
  } else if (csv_.size() > columns_) {
    record.kind = Kind::kMalformed;
    record.reason = kTooManyFieldsReason;
  } else if (IsRegistryNumber(registry_number)) {
    if (formulas_) Join(record);
  } else if (digits_ != kAbsent &&
             RegistryNumberFromDigits(Trim(csv_.field(digits_)), rebuilt_text_)) {
    // A spreadsheet's date, or the like, in place of the number.
    record.registry_number_held = registry_number;
    // This branch runs only when the row has exactly columns_ fields, so digits_, a header column,
    // is in range for the field() call above. The held text is kept for the report and the rebuilt
    // number replaces it.
    record.entry.registry_number = rebuilt_text_;
    if (formulas_) Join(record);
  } else {
    record.kind = Kind::kUnregistered;
    record.reason =
        registry_number.empty() ? kNoRegistryNumberReason : kRegistryNumberNotValidReason;
  }
  return true;
}

// Both forms are instantiated here, where the template is defined, for callers in other files.
template bool InventoryTable::Read<false>(SubstanceRecord&);
template bool InventoryTable::Read<true>(SubstanceRecord&);

}  // namespace tsca
