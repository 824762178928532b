/*
 * Reads the inventory's CSV table row by row into SubstanceRecords. StartsAnInventoryTable judges
 * from the first line of the bytes at hand whether the input is a table at all. The constructor
 * then takes the header record, locates the two required columns and any optional ones by name,
 * and refuses the table when either required column is missing. Each Read fills a record from the
 * next row, marks rows that are malformed or have no registry number, and joins a formula onto the
 * rest when formulas_ is set. InventoryEdition derives the edition text from the table's file name
 * alone.
 */
#include "conversion/inventory_table.h"

#include <optional>
#include <tuple>
#include <vector>

#include "conversion/ascii_text.h"
#include "conversion/io_failure.h"
#include "conversion/line_reader.h"

namespace tsca {
namespace {

// A byte order mark before the header would otherwise become part of the first column's name, so
// that name would neither match nor pass ColumnName.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRegistryNumberColumn = "CASRN";
constexpr std::string_view kNameColumn = "ChemName";

// When the available bytes hold no CR or LF, all of them are taken as the first line.
std::string_view FirstLine(std::string_view data) {
  if (data.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    data.remove_prefix(kByteOrderMark.size());
  const std::size_t end = data.find_first_of("\r\n");
  return end == std::string_view::npos ? data : data.substr(0, end);
}

// Names match exactly, case included, after trimming; when a name repeats, its first column wins.
std::optional<std::size_t> Column(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (Trim(header[i]) == name) return i;
  return std::nullopt;
}

// A column's name as tables have them: letters, digits and a few signs.
bool ColumnName(std::string_view field) {
  const std::string_view name = Trim(field);
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == ' ' || c == '-' || c == '.' || c == '#' || c == '/'))
      return false;
  return true;
}

}  // namespace

bool StartsAnInventoryTable(InputFile& file) {
  const std::string_view line = FirstLine(file.Available());
  // A line holding a listing label is a listing, not a table, even if it splits into fields.
  if (HoldsAListingLabel(line)) return false;
  const std::vector<std::string> fields = SplitCsvLine(line);
  if (fields.size() < 2) return false;
  // Either known column is enough here; the constructor requires both.
  if (Column(fields, kRegistryNumberColumn) || Column(fields, kNameColumn)) return true;
  // A header of other columns is a table too, to be refused by name rather
  // than converted into an empty library.
  for (const std::string& field : fields)
    if (!ColumnName(field)) return false;
  return true;
}

InventoryTable::InventoryTable(InputFile& file, std::string_view name) : csv_(file) {
  std::vector<std::string> header;
  // An empty input yields an empty header, which then fails below as lacking both columns.
  if (csv_.Next())
    for (std::size_t i = 0; i < csv_.size(); ++i) header.emplace_back(csv_.field(i));
  const std::optional<std::size_t> registry_number = Column(header, kRegistryNumberColumn);
  const std::optional<std::size_t> chemical_name = Column(header, kNameColumn);
  if (!registry_number || !chemical_name) {
    std::string columns;
    // The message names at most 12 columns, each cut to 40 bytes; a header of 15 columns shows 12
    // names followed by ", ...".
    for (std::size_t i = 0; i < header.size() && i < 12; ++i) {
      std::string column;
      AppendAscii(Trim(header[i]), column);
      columns += (i ? ", " : "") + column.substr(0, 40);
    }
    if (header.size() > 12) columns += ", ...";
    throw IoFailure(std::string(name) +
                    ": is a table without the inventory's columns CASRN and ChemName"
                    " (its columns: " +
                    columns + ")");
  }
  columns_ = header.size();
  registry_number_ = *registry_number;
  name_ = *chemical_name;
  // Optional columns get kAbsent when missing; Read only takes a column whose index is below the
  // row's field count.
  id_ = Column(header, "ID").value_or(kAbsent);
  activity_ = Column(header, "ACTIVITY").value_or(kAbsent);
  flag_ = Column(header, "FLAG").value_or(kAbsent);
  uvcb_ = Column(header, "UVCB").value_or(kAbsent);
  definition_ = Column(header, "DEF").value_or(kAbsent);
}

// The formula the user's table gives, sorted as a listing's line would be:
// a polymer ("(" first), "Unspecified", or a formula cut at its first ".".
void InventoryTable::Join(SubstanceRecord& record) {
  bool lost = false;
  const std::string_view formula = Trim(formulas_->Find(record.entry.registry_number, &lost));
  if (formula.empty()) return;
  using Kind = SubstanceRecord::Kind;
  record.formula_known = true;
  record.listed = formula;
  record.formula_lost_bytes = lost;
  record.bytes_dropped = record.bytes_dropped || lost;
  // The "(" test comes first, so "(C2H4)x Unspecified" counts as a polymer, not as unspecified.
  if (formula.front() == '(') {
    record.kind = Kind::kPolymer;
  } else if (formula.find("Unspecified") != std::string_view::npos) {
    record.kind = Kind::kUnspecified;
  }
  // "C2H6O.ClH" keeps "C2H6O" and is ExportedComplex; "CH2O" has no dot, stays whole and is
  // Exported.
  const std::size_t dot = formula.find('.');
  record.entry.formula = formula.substr(0, dot);
  record.entry.result =
      dot == std::string_view::npos ? ExportResult::Exported : ExportResult::ExportedComplex;
}

// "dir/tscainv_122026.csv" becomes "TSCAINV_122026.CSV" and yields "12/2026"; a month of 00 or 13,
// or any other shape, yields an empty string.
std::string InventoryEdition(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of("/\\");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  std::string name;
  for (char c : file_name) name += upper(c);
  // TSCAINV_MMYYYY.CSV
  if (name.size() != 18 || name.compare(0, 8, "TSCAINV_") != 0 || name.compare(14, 4, ".CSV") != 0)
    return {};
  for (std::size_t i = 8; i < 14; ++i)
    if (name[i] < '0' || name[i] > '9') return {};
  const int month = (name[8] - '0') * 10 + (name[9] - '0');
  if (month < 1 || month > 12) return {};
  return name.substr(8, 2) + "/" + name.substr(10, 4);
}

template <bool kFull>
bool InventoryTable::Read(SubstanceRecord& record) {
  // rows_ counts every row that is read, including malformed ones.
  if (!csv_.Next()) return false;
  ++rows_;
  using Kind = SubstanceRecord::Kind;
  // The reset keeps values from the previous row from carrying over into this one.
  record = SubstanceRecord{};
  record.formula_known = false;
  bool changed = false;
  if (registry_number_ < csv_.size())
    record.entry.registry_number =
        AsciiView(csv_.field(registry_number_), registry_number_text_, &changed);
  if (name_ < csv_.size()) record.entry.name = AsciiView(csv_.field(name_), name_text_, &changed);
  // What the inventory says, where the row has it, for the report and the
  // standard library alone.
  if constexpr (kFull) {
    // The UVCB column has no view to fill; it only sets record.uvcb, which is true when the
    // trimmed value is exactly "UVCB".
    for (auto [column, text, view] :
         {std::tuple{id_, &id_text_, &record.id},
          std::tuple{activity_, &activity_text_, &record.activity},
          std::tuple{flag_, &flag_text_, &record.flag},
          std::tuple{uvcb_, &uvcb_text_, static_cast<std::string_view*>(nullptr)},
          std::tuple{definition_, &definition_text_, &record.definition}}) {
      std::string_view value;
      if (column < csv_.size()) value = Trim(AsciiView(Trim(csv_.field(column)), *text, &changed));
      if (view) *view = value;
      if (!view) record.uvcb = value == "UVCB";
    }
  }
  record.bytes_dropped = changed;
  record.entry.result = ExportResult::Exported;
  // The first matching case wins: a row with an unclosed quote and too few fields is reported for
  // the quote. Only a well-formed row with a registry number gets its formula joined.
  if (csv_.unclosed()) {
    record.kind = Kind::kMalformed;
    record.reason = kUnclosedQuoteReason;
  } else if (csv_.too_long()) {
    record.kind = Kind::kMalformed;
    record.reason = kFieldTooLongReason;
  } else if (csv_.size() < columns_) {
    record.kind = Kind::kMalformed;
    record.reason = kTooFewFieldsReason;
  } else if (csv_.size() > columns_) {
    record.kind = Kind::kMalformed;
    record.reason = kTooManyFieldsReason;
  } else if (Trim(record.entry.registry_number).empty()) {
    record.kind = Kind::kUnregistered;
    record.reason = kNoRegistryNumberReason;
  } else if (formulas_) {
    Join(record);
  }
  return true;
}

// Read is defined in this file, so both of its forms are instantiated here for callers elsewhere.
template bool InventoryTable::Read<false>(SubstanceRecord&);
template bool InventoryTable::Read<true>(SubstanceRecord&);

}  // namespace tsca
